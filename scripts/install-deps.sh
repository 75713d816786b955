#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to re-run.
set -euo pipefail
# The ODBC driver's package registers the driver where ODBCSYSINI points: the system's
# registration, never the project's log-free one that scripts/env.sh names.
unset ODBCSYSINI ODBCINSTINI

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-serialport-dev libqt6serialport6
  qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev fonts-dejavu-core
  unixodbc unixodbc-dev odbc-postgresql
  postgresql-15 postgresql-client-15 postgresql-15-orafce
  libgtest-dev libgmock-dev googletest
  socat iproute2 procps poppler-utils
  cups cups-client cups-bsd libcups2-dev
  clang libclang-rt-14-dev
)

# The Asuan PLC simulator runs on Node.js; Debian's own is enough when there is none.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: every package is already installed"
  exit 0
fi

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Keep the packaged PostgreSQL from creating and starting its default cluster: we run our own.
if [[ ! -e /etc/postgresql-common/createcluster.conf ]] || ! grep -q '^create_main_cluster = false' /etc/postgresql-common/createcluster.conf; then
  $SUDO mkdir -p /etc/postgresql-common
  echo 'create_main_cluster = false' | $SUDO tee -a /etc/postgresql-common/createcluster.conf >/dev/null
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
