#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ and runs each one, starting
# from its seed corpus fuzz/corpus/<target>. By default a short run: FUZZ_SECONDS (10) seconds
# each. Options after the script's name go to every fuzzer (-runs=10000000, -jobs=N, ...).
# What a run finds is kept as build-fuzz/artifacts/<target>-crash-...; the corpus in the
# repository is only read.
set -euo pipefail
source "$(dirname "$0")/env.sh"
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$ROOT_DIR/build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-10}

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz: clang is not installed; no fuzzer was built or run"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; then
  echo "fuzz: clang cannot link libFuzzer with the sanitizers (the clang runtime package is missing); no fuzzer was run"
  sed 's/^/fuzz:   /' "$probe/log" | head -n 5
  exit 0
fi

cmake -S "$ROOT_DIR" -B "$FUZZ_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSTATION_BUILD_FUZZERS=ON -DSTATION_BUILD_TESTS=OFF >/dev/null
targets=()
for source in "$ROOT_DIR"/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$FUZZ_BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"

runs_given=0
for option in "$@"; do
  [[ $option == -runs=* || $option == -max_total_time=* ]] && runs_given=1
done
limit=()
((runs_given)) || limit=(-max_total_time="$FUZZ_SECONDS")

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$FUZZ_BUILD_DIR/artifacts"
failed=()
for target in "${targets[@]}"; do
  corpus=$FUZZ_BUILD_DIR/corpus/$target   # what this run adds; the seeds stay as committed
  mkdir -p "$corpus"
  seeds=()
  [[ -d $ROOT_DIR/fuzz/corpus/$target ]] && seeds=("$ROOT_DIR/fuzz/corpus/$target")
  log=$FUZZ_BUILD_DIR/artifacts/$target.log
  echo "fuzz: $target"
  if "$FUZZ_BUILD_DIR/bin/$target" "${limit[@]}" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$FUZZ_BUILD_DIR/artifacts/$target-" "$@" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | sed 's/^/fuzz:   /'
  else
    echo "fuzz: $target FAILED; its output ends with:"
    tail -n 40 "$log"
    failed+=("$target")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: every fuzzer ran clean"
