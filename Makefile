# Front door (through ./setup.sh where make is not installed yet): `make run` builds and starts
# the engine, `make test` runs every test, `make deliverables` cross-builds the three static
# executables into dist/, `make bench` runs the speed benchmarks.
JOBS      ?= $(shell nproc)
BUILD     := build
ASAN      := build-asan
TSAN      := build-tsan

# The release build in build/: with the tests for `make test`, without them (no GoogleTest
# needed) for `make run`.
configure = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=$(1) >/dev/null

.PHONY: all run build test deliverables tools setup-check format-check unit asan tsan smoke \
        bench clean

all: build

# Every target that builds or checks first runs `tools`: setup.sh installs, in one round, what
# all the goals of this run miss (apt-get, through sudo when the user is not root); without
# either it stops with one line that names all the packages.
tools:
	@./setup.sh --tools $(or $(MAKECMDGOALS),all)

# The install hint names each missing package once, whatever the goals.
setup-check:
	tests/setup/install_hint.sh

# Every C++ source is as clang-format writes it with the root .clang-format.
format-check: tools
	find src tests benchmarks -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror

build: tools
	$(call configure,OFF)
	cmake --build $(BUILD) -j $(JOBS) --target engine

run: build
	./$(BUILD)/engine

unit: tools
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

asan: tools
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest -j $(JOBS) --output-on-failure

tsan: tools
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TSAN=ON >/dev/null
	cmake --build $(TSAN) -j $(JOBS)
	cd $(TSAN) && ctest -j $(JOBS) --output-on-failure -R Threaded --no-tests=ignore

# Cross builds go through CMake too, so they compile in parallel and incrementally; the third
# argument adds compiler flags.
define cross_build
	cmake -S . -B build-$(1) -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Linux \
	  -DCMAKE_SYSTEM_PROCESSOR=$(1) -DCMAKE_CXX_COMPILER=$(2) -DCMAKE_CXX_FLAGS="$(3)" \
	  -DENGINE_STATIC=ON -DENGINE_TESTS=OFF >/dev/null
	cmake --build build-$(1) -j $(JOBS) --target engine
	@mkdir -p dist && cp build-$(1)/engine dist/engine-$(1)
endef

deliverables: tools
	$(call cross_build,x86,i686-linux-gnu-g++)
	$(call cross_build,arm64,aarch64-linux-gnu-g++)
	$(call cross_build,armv7,arm-linux-gnueabihf-g++,-Wno-psabi)

smoke: deliverables
	tests/smoke/deliverables.sh dist $(BUILD)/engine

test: format-check setup-check unit asan tsan smoke

bench: tools
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target engine engine_bench
	./$(BUILD)/engine_bench
	benchmarks/resident_memory.sh $(BUILD)/engine

clean:
	rm -rf build build-* dist
