#!/usr/bin/env bash
# Starts a private CUPS scheduler for the label tests: its own configuration, spool and socket
# under $ERP_CUPSDIR, no printers (the tests add queues whose device is socket://127.0.0.1:PORT
# with a listener of their own behind it). Programs reach it with CUPS_SERVER=$ERP_CUPSDIR/cups.sock.
set -euo pipefail
source "$(dirname "$0")/env.sh"

dir=$ERP_CUPSDIR
if [[ -S $dir/cups.sock ]] && [[ -f $dir/cupsd.pid ]] && kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
  echo "cups-start: already running ($dir/cups.sock)"
  exit 0
fi
rm -rf "$dir"
mkdir -p "$dir"/{spool,tmp,cache,state,ppd,ssl}
chmod 0755 "$dir"
chmod 1777 "$dir/tmp"
cupsd_user=$(id -un)
cupsd_group=$(id -gn)
system_group=$cupsd_group
if [[ $(id -u) -eq 0 ]]; then cupsd_user=lp; cupsd_group=lp; system_group=root; chown -R lp:lp "$dir"/{spool,cache,state,tmp}; fi

cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
DefaultEncryption Never
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/access_log
ErrorLog $dir/error_log
PageLog $dir/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User $cupsd_user
Group $cupsd_group
SystemGroup $system_group
CONF

running() { [[ $(CUPS_SERVER=$dir/cups.sock lpstat -r 2>/dev/null) == "scheduler is running" ]]; }

/usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"
for _ in $(seq 1 100); do
  [[ -S $dir/cups.sock ]] && running && break
  sleep 0.1
done
if ! running; then
  echo "cups-start: the scheduler did not start; see $dir/error_log and $dir/cupsd.out" >&2
  exit 1
fi
echo "cups-start: private CUPS scheduler on $dir/cups.sock"
