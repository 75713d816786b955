#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# every test there; any report of either fails the test that caused it. A PostgreSQL cluster
# already running on $ERP_PGPORT is used as it is, with its ERP template database, and so is a
# CUPS scheduler already given in $CUPS_SERVER; what this run starts, it stops again.
# Options after the script's name go to ctest (-R regex, -j N, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${SANITIZE_BUILD_DIR:-$PWD/build-asan}
source scripts/env.sh

# Every report of every process (the test programs and the programs they start) is also kept
# as a file in $BUILD_DIR/sanitizer-reports; the run fails when there is one. Leaks inside
# libraries that are not ours are listed, each with its reason, in lsan.supp.
reports=$BUILD_DIR/sanitizer-reports
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:log_path=$reports/asan}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT_DIR/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan}

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$sanitizers -fno-omit-frame-pointer" \
  -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
  -DCMAKE_MODULE_LINKER_FLAGS="$sanitizers" >/dev/null
rm -rf "$reports"
mkdir -p "$reports"
cmake --build "$BUILD_DIR" -j"${SANITIZE_JOBS:-$(nproc)}"
[[ ${SANITIZE_BUILD_ONLY:-0} == 1 ]] && exit 0

scripts/plc-sim-install.sh

# The cluster: one already running is used with its template; else this run starts and fills one.
if as_pg_owner "$(pg_bin)/pg_ctl" -D "$ERP_PGDIR/data" status >/dev/null 2>&1 &&
   [[ $(erp_psql -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = '$ERP_TEMPLATE_DB'") == 1 ]]; then
  echo "sanitize: using the cluster already running on port $ERP_PGPORT"
else
  start_cluster_for_this_run
  scripts/erp-db.sh
fi

cups_started_here=0
if [[ -z ${CUPS_SERVER:-} || ! -S ${CUPS_SERVER} ]]; then
  scripts/cups-start.sh
  export CUPS_SERVER=$ERP_CUPSDIR/cups.sock
  cups_started_here=1
fi
trap '((cups_started_here)) && scripts/cups-stop.sh; stop_cluster_if_started' EXIT

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 1200 "$@" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  echo "sanitize: the sanitizers reported:"
  for report in "$reports"/*; do
    echo "== $report"
    cat "$report"
  done
  exit 1
fi
((status == 0)) && echo "sanitize: every test passed with no sanitizer report"
exit "$status"
