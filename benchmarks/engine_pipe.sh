# Sourced by the benchmark scripts that talk to an engine: start_engine ENGINE runs it as a
# coprocess, send writes one command line, wait_for PREFIX reads replies until one starts
# with PREFIX and leaves it in $reply.
start_engine() { coproc ENGINE { "$1"; }; }
send() { printf '%s\n' "$*" >&"${ENGINE[1]}"; }
wait_for() {
  while IFS= read -r reply <&"${ENGINE[0]}"; do
    [[ $reply == "$1"* ]] && return 0
  done
  return 1
}
