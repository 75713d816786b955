#!/usr/bin/env bash
# Runs every test from a fresh clone: installs what is missing, builds, starts the private
# PostgreSQL cluster, creates the ERP database, runs the tests and stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

scripts/install-deps.sh
scripts/plc-sim-install.sh
scripts/build.sh

start_cluster_for_this_run
scripts/erp-db.sh

# The label tests print through a private CUPS scheduler; it stops with the cluster.
scripts/cups-start.sh
export CUPS_SERVER=$ERP_CUPSDIR/cups.sock
trap 'scripts/cups-stop.sh; stop_cluster_if_started' EXIT

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 600 "$@"

# A short run of every fuzzer, in a build folder of its own.
scripts/fuzz.sh
