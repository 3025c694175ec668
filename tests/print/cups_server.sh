#!/usr/bin/env bash
# A private CUPS server for the tests, on a socket of its own, with three
# cups-pdf queues: "quarvel_pdf" (the default), "quarvel_stopped" (disabled)
# and "quarvel_refusing" (rejecting jobs). It never touches the system's CUPS.
#   cups_server.sh start DIR   writes DIR/env (CUPS_SERVER=...) when ready
#   cups_server.sh stop DIR    stops the server started in DIR
# cups-pdf writes every server's documents into the printing user's one PDF
# folder, where tests find their own by what they hold. So one server at a
# time per user: "start" waits (up to 25 minutes) for a lock that it keeps
# until "stop", or until the program that ran "start" (CTest, the benchmark)
# has ended, whichever comes first. Two builds' print tests take turns.
set -euo pipefail

command=$1
dir=$(realpath -m "$2")
# cups-pdf runs only under a server started as root.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

lock="${TMPDIR:-/tmp}/quarvel-print-$(id -u).lock"
holder_file="$dir.lock-holder"

release() {
    if [ -f "$holder_file" ]; then
        kill "$(cat "$holder_file")" 2>/dev/null || true
        rm -f "$holder_file"
    fi
}

# A process of its own keeps the lock; this script's caller is the owner.
acquire() {
    local owner=$PPID
    rm -f "$holder_file"
    (
        exec 9>>"$lock"
        flock -w 1500 9 || exit 1
        echo "$BASHPID" >"$holder_file.new" && mv "$holder_file.new" "$holder_file"
        while kill -0 "$owner" 2>/dev/null && [ -f "$holder_file" ]; do sleep 1 9>&-; done
    ) </dev/null >/dev/null 2>&1 &
    local waiter=$! tries=0
    until [ -f "$holder_file" ]; do
        kill -0 "$waiter" 2>/dev/null || { echo "the print tests' lock ($lock) was not had in 25 minutes" >&2; exit 1; }
        tries=$((tries + 1))
        [ "$tries" -ne 10 ] || echo "waiting for another run's print server to stop ($lock)" >&2
        sleep 0.2
    done
}

stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        "${as_root[@]}" kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do "${as_root[@]}" kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        "${as_root[@]}" kill -9 "$pid" 2>/dev/null || true
        rm -f "$dir/cupsd.pid"
    fi
}

case "$command" in
    stop) stop; release; exit 0 ;;
    start) ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

stop
release
acquire
"${as_root[@]}" rm -rf "$dir"
mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log}
chmod 755 "$dir" "$dir"/etc
chmod 1777 "$dir/spool/tmp"
socket="$dir/cups.sock"

cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
FileDevice No
CONF

"${as_root[@]}" /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

export CUPS_SERVER=$socket
for _ in $(seq 100); do
    lpstat -r >/dev/null 2>&1 && break
    "${as_root[@]}" kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || { cat "$dir/log/"* >&2; exit 1; }
    sleep 0.1
done
lpstat -r >/dev/null

for queue in quarvel_pdf quarvel_stopped quarvel_refusing; do
    lpadmin -p "$queue" -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o pdftops-renderer-default=pdftocairo
done
lpadmin -d quarvel_pdf
cupsdisable quarvel_stopped
cupsreject quarvel_refusing
echo "CUPS_SERVER=$socket" >"$dir/env"
