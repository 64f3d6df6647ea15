# Front door: `make run` builds and starts the engine, `make test` runs every test,
# `make deliverables` cross-builds the three static executables into dist/, `make bench`
# runs the speed benchmarks.
JOBS      ?= $(shell nproc)
BUILD     := build
ASAN      := build-asan
TSAN      := build-tsan

# apt-get installs whatever of a target's tools is missing (a fresh machine has none of them),
# through sudo when the user is not root; without either, the message names the packages.
define need
	@missing=""; for pair in $(1); do cmd=$${pair%%:*}; pkg=$${pair#*:}; \
	  command -v $$cmd >/dev/null 2>&1 || [ -e "$$cmd" ] || missing="$$missing $$pkg"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then sudo=""; elif command -v sudo >/dev/null 2>&1; then sudo=sudo; \
	  else sudo=none; fi; \
	  if [ "$$sudo" = none ] || ! command -v apt-get >/dev/null 2>&1; then \
	    echo "missing:$$missing; as root run: apt-get install --no-install-recommends$$missing"; \
	    exit 1; fi; \
	  echo "installing:$$missing"; \
	  $$sudo apt-get update -qq && $$sudo env DEBIAN_FRONTEND=noninteractive \
	    apt-get install -y -qq --no-install-recommends $$missing >/dev/null; fi
endef

BUILD_TOOLS  := cmake:cmake g++:g++ make:make
NATIVE_TOOLS := $(BUILD_TOOLS) /usr/include/gtest/gtest.h:libgtest-dev \
                /usr/include/benchmark/benchmark.h:libbenchmark-dev
FORMAT_TOOLS := clang-format:clang-format
CROSS_TOOLS  := i686-linux-gnu-g++:g++-i686-linux-gnu aarch64-linux-gnu-g++:g++-aarch64-linux-gnu \
                arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf qemu-aarch64:qemu-user qemu-arm:qemu-user

# The release build in build/: with the tests for `make test`, without them (no GoogleTest
# needed) for `make run`.
configure = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=$(1) >/dev/null

.PHONY: all run build test deliverables build-tools native-tools cross-tools format-check \
        unit asan tsan smoke bench clean

all: build

build-tools:
	$(call need,$(BUILD_TOOLS))

native-tools:
	$(call need,$(NATIVE_TOOLS))

cross-tools:
	$(call need,$(CROSS_TOOLS))

# Every C++ source is as clang-format writes it with the root .clang-format.
format-check:
	$(call need,$(FORMAT_TOOLS))
	find src tests benchmarks -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror

build: build-tools
	$(call configure,OFF)
	cmake --build $(BUILD) -j $(JOBS) --target engine

run: build
	./$(BUILD)/engine

unit: native-tools
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

asan: native-tools
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest -j $(JOBS) --output-on-failure

tsan: native-tools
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

deliverables: cross-tools
	$(call cross_build,x86,i686-linux-gnu-g++)
	$(call cross_build,arm64,aarch64-linux-gnu-g++)
	$(call cross_build,armv7,arm-linux-gnueabihf-g++,-Wno-psabi)

smoke: deliverables
	tests/smoke/deliverables.sh dist $(BUILD)/engine

test: format-check unit asan tsan smoke

bench: native-tools
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target engine engine_bench
	./$(BUILD)/engine_bench
	benchmarks/resident_memory.sh $(BUILD)/engine

clean:
	rm -rf build build-* dist
