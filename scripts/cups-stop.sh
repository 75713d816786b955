#!/usr/bin/env bash
# Stops the private CUPS scheduler of the label tests.
set -euo pipefail
source "$(dirname "$0")/env.sh"
pidfile=$ERP_CUPSDIR/cupsd.pid
if [[ -f $pidfile ]]; then
  kill "$(cat "$pidfile")" 2>/dev/null || true
  rm -f "$pidfile"
fi
