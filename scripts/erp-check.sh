#!/usr/bin/env bash
# Runs the SQL checks of the ERP database's stored routines on a fresh copy of the template.
set -euo pipefail
source "$(dirname "$0")/env.sh"
db="erp_check_$$"
erp_psql -d postgres -c "CREATE DATABASE $db TEMPLATE \"$ERP_TEMPLATE_DB\"" >/dev/null
trap 'erp_psql -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null' EXIT
for file in "$ROOT_DIR"/erp/tests/*.sql; do
  echo "erp-check: $(basename "$file")"
  erp_psql -d "$db" -f "$file"
done
