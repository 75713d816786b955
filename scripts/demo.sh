#!/usr/bin/env bash
# The station demo from a fresh machine: installs what is missing, builds, starts the private
# PostgreSQL cluster, creates the ERP database with its demo data and opens the station on a
# demo line through the host program (offscreen when there is no display, saving a screenshot).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

scripts/install-deps.sh
scripts/build.sh

started_cluster=0
if ! as_pg_owner "$PG_BIN/pg_ctl" -D "$ERP_PGDIR/data" status >/dev/null 2>&1; then started_cluster=1; fi
cleanup() { if ((started_cluster)); then scripts/pg-stop.sh || true; fi; }
trap cleanup EXIT
scripts/pg-start.sh
scripts/erp-db.sh

echo
echo "demo: ERP database '$ERP_DEMO_DB' is ready on port $ERP_PGPORT (socket $ERP_PGHOST)."
erp_psql -d "$ERP_DEMO_DB" -c "select l.id_linha_producao as linha, l.descricao, coalesce(l.fornecedor_esteira_automat, 'leitor e balança') as controlador
                                 from xerma_pcp.linha_producao l order by 1" 2>/dev/null || true

host="$BUILD_DIR/bin/erp_host"
if [[ -x $host ]]; then
  mkdir -p "$BUILD_DIR/demo"
  if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then export QT_QPA_PLATFORM=offscreen; fi
  connect="Driver={PostgreSQL Unicode};Servername=$ERP_PGHOST;Port=$ERP_PGPORT;Database=$ERP_DEMO_DB;Username=$ERP_PGSUPER;UseServerSidePrepare=0;"
  args=(--connect "$connect" --line "${DEMO_LINE:-3}" --screenshot "$BUILD_DIR/demo/station.png")
  if [[ ${QT_QPA_PLATFORM:-} == offscreen ]]; then args+=(--quit-after "${DEMO_SECONDS:-5}"); fi
  echo "demo: opening the station: $host ${args[*]}"
  "$host" "${args[@]}"
  echo "demo: screenshot of the station window in $BUILD_DIR/demo/station.png"
else
  echo "demo: the host program is not built yet; the database is all there is to see."
fi
