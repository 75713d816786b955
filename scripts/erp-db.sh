#!/usr/bin/env bash
# Creates the ERP database on the private cluster: the template every test clones
# ($ERP_TEMPLATE_DB, schema and demo data) and the demo database ($ERP_DEMO_DB).
# The password of the ERP role XERMA_USER is a setting of the installation: ERP_ROLE_PASSWORD,
# or role_password in the station settings file; a new one is drawn when neither has it.
set -euo pipefail
source "$(dirname "$0")/env.sh"

settings_file=${STATION_SETTINGS:-$BUILD_DIR/bin/station.ini}

role_password_from_settings() {
  [[ -f $settings_file ]] && sed -n 's/^role_password=//p' "$settings_file" | head -n 1
}

if [[ -z ${ERP_ROLE_PASSWORD:-} ]]; then
  ERP_ROLE_PASSWORD=$(role_password_from_settings || true)
fi
if [[ -z ${ERP_ROLE_PASSWORD:-} ]]; then
  ERP_ROLE_PASSWORD=$(set +o pipefail; LC_ALL=C tr -dc 'A-Z0-9' </dev/urandom | head -c 29)
  mkdir -p "$(dirname "$settings_file")"
  umask 077
  if ! grep -q '^\[database\]' "$settings_file" 2>/dev/null; then printf '[database]\n' >>"$settings_file"; fi
  sed -i "/^\[database\]/a role_password=$ERP_ROLE_PASSWORD" "$settings_file"
  echo "erp-db: drew a new ERP role password into $settings_file"
fi

recreate_database() { # name
  erp_psql -d postgres -c "UPDATE pg_database SET datistemplate = false WHERE datname = '$1'" \
           -c "DROP DATABASE IF EXISTS \"$1\" WITH (FORCE)"
}

recreate_database "$ERP_TEMPLATE_DB"
erp_psql -d postgres -c "CREATE DATABASE \"$ERP_TEMPLATE_DB\""
for file in "$ROOT_DIR"/erp/[0-9]*.sql; do
  erp_psql -d "$ERP_TEMPLATE_DB" -v role_password="$ERP_ROLE_PASSWORD" -f "$file" >/dev/null
done
erp_psql -d postgres -c "UPDATE pg_database SET datistemplate = true WHERE datname = '$ERP_TEMPLATE_DB'"

recreate_database "$ERP_DEMO_DB"
erp_psql -d postgres -c "CREATE DATABASE \"$ERP_DEMO_DB\" TEMPLATE \"$ERP_TEMPLATE_DB\""
echo "erp-db: created $ERP_TEMPLATE_DB (template for the tests) and $ERP_DEMO_DB (demo) on port $ERP_PGPORT"
