#!/usr/bin/env bash
# Installs the npm packages of the Asuan PLC simulator (tools/plc_sim) from its lock file when
# they are missing or older than the lock file. Safe to re-run.
set -euo pipefail
sim_dir="$(cd "$(dirname "$0")/.." && pwd)/tools/plc_sim"
marker="$sim_dir/node_modules/.package-lock.json"
if [[ -f $marker && ! $sim_dir/package-lock.json -nt $marker ]]; then
  echo "plc-sim-install: node-opcua is already installed"
  exit 0
fi
echo "plc-sim-install: installing the simulator's packages (npm ci)"
(cd "$sim_dir" && npm ci --no-audit --no-fund --loglevel=error)
