#!/usr/bin/env bash
# The station demo from a fresh machine: installs what is missing, builds, starts the private
# PostgreSQL cluster, creates the ERP database with its demo data and opens the station on a
# demo line through the host program (offscreen when there is no display, saving a screenshot).
set -euo pipefail
cd "$(dirname "$0")/.."
line_kind=${1:-aplipack}   # the demo line: aplipack (default) or asuan
source scripts/env.sh

scripts/install-deps.sh
scripts/plc-sim-install.sh
scripts/build.sh

start_cluster_for_this_run
scripts/erp-db.sh

echo
echo "demo: ERP database '$ERP_DEMO_DB' is ready on port $ERP_PGPORT (socket $ERP_PGHOST)."
erp_psql -d "$ERP_DEMO_DB" -c "select l.id_linha_producao as linha, l.descricao, coalesce(l.fornecedor_esteira_automat, 'leitor e balança') as controlador
                                 from xerma_pcp.linha_producao l order by 1" 2>/dev/null || true

host="$BUILD_DIR/bin/erp_host"
connect="Driver={PostgreSQL Unicode};Servername=$ERP_PGHOST;Port=$ERP_PGPORT;Database=$ERP_DEMO_DB;Username=$ERP_PGSUPER;UseServerSidePrepare=0;CommLog=0;Debug=0;"
mkdir -p "$BUILD_DIR/demo"
# The demo data's station parameters (label printer tcp://127.0.0.1:9100) are those of DEMO-STATION.
export ClientName=${ClientName:-DEMO-STATION}
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then export QT_QPA_PLATFORM=offscreen; fi

# The network label printer of the demo station (tcp://127.0.0.1:9100): keeps every label and
# renders it to a picture.
labels_dir="$BUILD_DIR/demo/labels"
rm -rf "$labels_dir"
[[ -d tools/printer_sim/node_modules ]] || (cd tools/printer_sim && npm ci --no-audit --no-fund >/dev/null)
node tools/printer_sim/printer_sim.js --port 9100 --out "$labels_dir" >"$BUILD_DIR/demo/printer.log" 2>&1 &
printer=$!

simulator=
trap 'if [[ -n $simulator ]]; then kill $simulator 2>/dev/null || true; wait $simulator 2>/dev/null || true; fi
      kill $printer 2>/dev/null || true; stop_cluster_if_started' EXIT

case $line_kind in
  aplipack)
    demo_line=${DEMO_LINE:-2}   # the Aplipack line of the demo data: the station connects to the simulator
    controller_log="$BUILD_DIR/demo/aplipack.log"
    # The line controller: good boxes with a known pre-label, a "not read" message, an unknown code,
    # a box without weight, a box too light for its order item and a box already produced.
    "$BUILD_DIR/bin/aplipack_sim" --port 9101 --interval-ms 800 \
      "BOX A002001 000123 012 18.40" "NO LEIDO" "BOX A002002 000123 012 19.05" "BOX Z999999 000123 012 17.80" \
      "BOX A002003 000123 012 00.00" "BOX A002004 000123 012 09.10" "BOX A002005 000123 010 20.15" \
      "BOX A002001 000123 012 18.45" >"$controller_log" 2>&1 &
    simulator=$!
    echo "demo: opening the station on line $demo_line and pressing \"Iniciar\" (the Aplipack simulator sends eight messages: good boxes and refused ones)"
    ;;
  asuan)
    demo_line=${DEMO_LINE:-1}   # the Asuan line of the demo data: the station reaches the PLC's tags
    controller_log="$BUILD_DIR/demo/plc.log"
    opc_port=${DEMO_OPC_PORT:-4840}
    erp_psql -d "$ERP_DEMO_DB" -c "update xerma_pcp.parametro_balanca set plc_tag_server = 'opc.tcp://127.0.0.1:$opc_port'
                                    where estacao = 'DEMO-STATION'"
    # The PLC hands over boxes with a known pre-label, an unknown one and another known one.
    node tools/plc_sim/plc_sim.js --port "$opc_port" --interval-ms 800 --quiet-heartbeat \
      "0000001230000001001R1012%18400g" "0000001230000009999R1012%17800g" "0000001230000001002R1012%19050g" \
      </dev/null >"$controller_log" 2>&1 &
    simulator=$!
    for _ in $(seq 100); do grep -q '^listening' "$controller_log" && break; sleep 0.2; done
    # The demo station is DEMO-STATION, the heartbeat station of line 1.
    export ClientName=DEMO-STATION STATION_ASUAN_ESTACAO_LINHA01=DEMO-STATION
    echo "demo: opening the station on line $demo_line and pressing \"Iniciar\" (the PLC simulator offers three boxes)"
    ;;
  *)
    echo "usage: scripts/demo.sh [aplipack|asuan]" >&2
    exit 2
    ;;
esac

run_args=(--connect "$connect" --line "$demo_line" --start)
if [[ ${QT_QPA_PLATFORM:-} == offscreen ]]; then run_args+=(--quit-after "${DEMO_SECONDS:-10}"); fi
"$host" "${run_args[@]}"
echo "demo: what the line controller saw:"
sed 's/^/  /' "$controller_log" | grep -v 'NODE-OPCUA\|security-revert' || true

echo "demo: the day's automation log of line $demo_line (good boxes with their lot entry and box number):"
erp_psql -d "$ERP_DEMO_DB" -c "select pa.id_producao_automatica as registro, pa.string_plc as mensagem_linha,
                                      pa.id_pre_etiqueta as pre_etiqueta, pa.mensagem_erro,
                                      pa.id_lote_entrada as lote_entrada, le.numero_caixa, le.peso, le.tara_total as tara
                                 from xerma_pcp.producao_automatica pa
                                 left join xerma_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada
                                where pa.id_linha_producao = $demo_line or pa.id_linha_producao is null
                                order by 1"

# Boxes whose pre-label is unknown have no line: "TODAS" (line 0) shows them with the others.
"$host" --connect "$connect" --line 0 --screenshot "$BUILD_DIR/demo/station.png" \
  --statistics-screenshot "$BUILD_DIR/demo/statistics.png" >/dev/null
echo "demo: screenshot of the station window in $BUILD_DIR/demo/station.png"
echo "demo: screenshot of its statistics (\"Estatísticas\", every line) in $BUILD_DIR/demo/statistics.png"

kill "$printer" 2>/dev/null || true
wait "$printer" 2>/dev/null || true
labels=$(find "$labels_dir" -name 'label-*.zpl' 2>/dev/null | wc -l)
pictures=$(find "$labels_dir" -name 'label-*.png' 2>/dev/null | wc -l)
echo "demo: the labels went to the network printer simulator at tcp://127.0.0.1:9100: $labels arrived, kept in $labels_dir"
echo "demo: $pictures pictures of them (label-NNN.png) in $labels_dir"
if renderer_problem=$(grep -m1 'zpl-renderer-js' "$BUILD_DIR/demo/printer.log" 2>/dev/null); then
  echo "demo: no pictures: ${renderer_problem#printer_sim: }"
fi
