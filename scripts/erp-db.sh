#!/usr/bin/env bash
# Creates the ERP database on the private cluster: the template every test clones
# ($ERP_TEMPLATE_DB, schema and demo data) and the demo database ($ERP_DEMO_DB).
# The password of the ERP role XERMA_USER is the station's setting database/role_password, read
# as the station reads it: STATION_DATABASE_ROLE_PASSWORD, else role_password in the [database]
# section of the station settings file. A new one is drawn into that file when neither has it.
# It reaches psql through the environment, never on a command line.
set -euo pipefail
source "$(dirname "$0")/env.sh"

settings_file=${STATION_SETTINGS:-$BUILD_DIR/bin/station.ini}

# role_password of the [database] section, blanks around "=" and the value's quotes allowed.
role_password_from_settings() {
  [[ -f $settings_file ]] || return 0
  tr -d '\r' <"$settings_file" | awk '
    /^[[:space:]]*\[/ { secao = tolower($0); gsub(/[[:space:]]/, "", secao); next }
    secao == "[database]" && /^[[:space:]]*role_password[[:space:]]*=/ {
      valor = $0; sub(/^[^=]*=[[:space:]]*/, "", valor); sub(/[[:space:]]*$/, "", valor)
      gsub(/^"|"$/, "", valor); print valor; exit
    }'
}

ERP_ROLE_PASSWORD=${STATION_DATABASE_ROLE_PASSWORD:-$(role_password_from_settings)}
if [[ -z $ERP_ROLE_PASSWORD ]]; then
  ERP_ROLE_PASSWORD=$(set +o pipefail; LC_ALL=C tr -dc 'A-Z0-9' </dev/urandom | head -c 29)
  mkdir -p "$(dirname "$settings_file")"
  umask 077
  if ! grep -qi '^[[:space:]]*\[database\]' "$settings_file" 2>/dev/null; then printf '[database]\n' >>"$settings_file"; fi
  sed -i "0,/^[[:space:]]*\[[Dd][Aa][Tt][Aa][Bb][Aa][Ss][Ee]\]/s//&\nrole_password=$ERP_ROLE_PASSWORD/" "$settings_file"
  echo "erp-db: drew a new ERP role password into $settings_file"
fi
# The file holds a secret: readable by its owner only, also when it was there before.
if [[ -f $settings_file ]] && [[ -n $(find "$settings_file" -perm /077 2>/dev/null) ]]; then
  chmod go-rwx "$settings_file"
  echo "erp-db: $settings_file was readable by others; it is now readable by its owner only"
fi
export ERP_ROLE_PASSWORD

recreate_database() { # name
  erp_psql -d postgres -c "UPDATE pg_database SET datistemplate = false WHERE datname = '$1'" \
           -c "DROP DATABASE IF EXISTS \"$1\" WITH (FORCE)"
}

recreate_database "$ERP_TEMPLATE_DB"
erp_psql -d postgres -c "CREATE DATABASE \"$ERP_TEMPLATE_DB\""
for file in "$ROOT_DIR"/erp/[0-9]*.sql; do
  erp_psql -d "$ERP_TEMPLATE_DB" -f "$file" >/dev/null
done
erp_psql -d postgres -c "UPDATE pg_database SET datistemplate = true WHERE datname = '$ERP_TEMPLATE_DB'"

recreate_database "$ERP_DEMO_DB"
erp_psql -d postgres -c "CREATE DATABASE \"$ERP_DEMO_DB\" TEMPLATE \"$ERP_TEMPLATE_DB\""
echo "erp-db: created $ERP_TEMPLATE_DB (template for the tests) and $ERP_DEMO_DB (demo) on port $ERP_PGPORT"
