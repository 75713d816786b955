#!/usr/bin/env bash
# Builds the Debian package of a station PC into build-package/ (station_<version>_amd64.deb).
#   scripts/package.sh         build the package
#   scripts/package.sh --try   build it, then install it into a copy of a clean Debian tree (as
#                              ../shared/tools/fresh-machine-check builds one; as root), run the
#                              host program there, remove the package and check its settings stay
set -euo pipefail
source "$(dirname "$0")/env.sh"
PACKAGE_DIR=${PACKAGE_DIR:-$ROOT_DIR/build-package}
FRESH_BASE=${FRESH_BASE:-/var/tmp/fresh-base}

build_package() {
  cmake -S "$ROOT_DIR" -B "$PACKAGE_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DSTATION_BUILD_TESTS=OFF >/dev/null
  cmake --build "$PACKAGE_DIR" -j"$(nproc)"
  rm -f "$PACKAGE_DIR"/station_*.deb
  (cd "$PACKAGE_DIR" && cpack -G DEB >/dev/null)
  ls "$PACKAGE_DIR"/station_*_amd64.deb
}

# Installs the package into a copy of the clean tree and runs it there.
try_package() {
  local deb=$1 root
  [[ $(id -u) -eq 0 ]] || { echo "package.sh --try needs root (chroot)" >&2; return 1; }
  [[ -x $FRESH_BASE/bin/bash ]] || { echo "no clean Debian tree in $FRESH_BASE: run ../shared/tools/fresh-machine-check once" >&2; return 1; }
  root=$(mktemp -d /var/tmp/station-package-try.XXXXXX)
  # Unmounts first, and never removes across a mount: the tree holds this machine's /dev.
  trap 'for m in dev/pts dev proc sys; do umount -l "'"$root"'/$m" 2>/dev/null || true; done
        grep -q " '"$root"'/" /proc/mounts || rm -rf --one-file-system "'"$root"'"' EXIT
  cp -a "$FRESH_BASE/." "$root/"
  for m in proc sys dev dev/pts; do mount --bind "/$m" "$root/$m"; done
  cp "$deb" "$root/tmp/"
  echo "installing $(basename "$deb") in a clean Debian tree ($root)…"
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    QT_QPA_PLATFORM=offscreen DEB="/tmp/$(basename "$deb")" bash -euo pipefail -c '
      apt-get update -qq
      apt-get install -y -qq --no-install-recommends "$DEB" >/dev/null
      echo "--- installed files"
      dpkg -L station | grep -v "^/\.$" | xargs ls -ld
      echo "--- erp_host --help"
      erp_host --help
      if erp_host --help | grep -q -- "--check"; then
        echo "--- erp_host --check"
        erp_host --check || echo "erp_host --check exit code: $?"
      else
        echo "--- erp_host has no --check option yet"
      fi
      echo "--- erp_host without a connection (reads erp_host.ini beside itself)"
      erp_host || echo "erp_host exit code: $?"
      echo "--- erp_host with a connection in /etc/station/erp_host.ini (a driver that is not there)"
      cp -p /etc/station/erp_host.ini /tmp/erp_host.ini.kept
      printf "[database]\nconnection=\"Driver={No Such Driver}\"\n" >/etc/station/erp_host.ini
      erp_host --quit-after 0 || echo "erp_host exit code: $?"
      cp -p /tmp/erp_host.ini.kept /etc/station/erp_host.ini
      echo "--- apt-get remove station"
      apt-get remove -y -qq station >/dev/null
      test ! -e /usr/bin/erp_host
      test -f /etc/station/station.ini && test -f /etc/station/erp_host.ini
      echo "removed; kept: $(ls -l /etc/station/station.ini)"
    '
  echo "package.sh --try: the package installs, runs and leaves its settings when removed"
}

deb=$(build_package | tail -1)
echo "built $deb"
if [[ ${1:-} == --try ]]; then
  try_package "$deb"
fi
