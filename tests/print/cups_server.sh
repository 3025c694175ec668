#!/usr/bin/env bash
# A private CUPS server for one test, on a socket of its own, with three
# queues: "quarvel_pdf" (the default), "quarvel_stopped" (disabled) and
# "quarvel_refusing" (rejecting jobs). Each queue's device is the tests' own
# backend (printout_backend.sh), which writes every job as a PDF into this
# server's folder, printed/, named QUEUE-job_ID.pdf. It never touches the
# system's CUPS nor anything outside its folder: its printcap, spool, cache
# and logs are its own, so any number of servers run side by side.
#   cups_server.sh start DIR   writes DIR/env (CUPS_SERVER=...) when ready
#   cups_server.sh stop DIR    stops the server started in DIR
#   cups_server.sh pause DIR   stops it for the moment (SIGSTOP), as a server
#                              that does not answer; fails if it is not running
#   cups_server.sh resume DIR  lets it go on (SIGCONT); fails if it is not running
# It runs as the user who starts it, root or not.
set -euo pipefail
trap 'echo "cups_server.sh: \"$BASH_COMMAND\" failed (line $LINENO)" >&2' ERR

command=$1
dir=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)

# The server's start time (the 22nd field of its status): with its id it
# names the server for good. A test may have killed it, and on a busy
# machine its id is soon another program's, which must not be signalled.
start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }  # after the command's name, which may hold spaces
    cut -d' ' -f20 <<<"$stat"
}
running() { [ -n "$(start_time "$1")" ] && [ "$(start_time "$1")" = "$(cat "$dir/cupsd.start" 2>/dev/null)" ]; }
stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        if running "$pid"; then kill "$pid" 2>/dev/null || true; fi
        for _ in $(seq 50); do running "$pid" || break; sleep 0.1; done
        if running "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
        rm -f "$dir/cupsd.pid" "$dir/cupsd.start"
    fi
}

# signal SIGNAL: the server started in DIR signalled, if it still runs.
signal() {
    local pid
    pid=$(cat "$dir/cupsd.pid" 2>/dev/null) && running "$pid" && kill "-$1" "$pid" && return 0
    echo "cups_server.sh: no server of $dir is running" >&2
    return 1
}

case "$command" in
    stop) stop; exit 0 ;;
    pause) trap - ERR; signal STOP; exit ;;
    resume) trap - ERR; signal CONT; exit ;;
    start) ;;
    *) echo "usage: $0 start|stop|pause|resume DIR" >&2; exit 2 ;;
esac

stop
rm -rf "$dir"
mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,printed,bin/backend}
chmod 755 "$dir" "$dir"/etc "$dir"/bin "$dir"/bin/backend
# Filters run as CUPS's own user when the server runs as root: they and the
# backend reach these folders.
chmod 1777 "$dir/spool/tmp" "$dir/printed"
socket="$dir/cups.sock"

# The server's programs are Debian's, but for the backend: its own folder of
# them, the backend beside links to the rest. A backend that only its owner
# may run runs as the server's user (CUPS's rule), so it may write here.
for part in cgi-bin daemon driver filter monitor notifier; do
    ln -s "/usr/lib/cups/$part" "$dir/bin/$part"
done
install -m 700 "$here/printout_backend.sh" "$dir/bin/backend/quarvel-printout"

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
Printcap $dir/printcap
ServerBin $dir/bin
DataDir /usr/share/cups
SystemGroup $(id -gn)
FileDevice No
CONF

/usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"
start_time $! >"$dir/cupsd.start"

export CUPS_SERVER=$socket
for _ in $(seq 100); do
    lpstat -r >/dev/null 2>&1 && break
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || { cat "$dir/log/"* >&2; exit 1; }
    sleep 0.1
done
lpstat -r >/dev/null

# A server just started may refuse a connection now and then (a busy machine
# has seen "Unable to connect to server: Bad file descriptor"): each step of
# the set-up is tried again, a few times, before it counts as failed.
again() {
    local tries=0 said
    until said=$("$@" 2>&1); do
        tries=$((tries + 1))
        [ "$tries" -lt 20 ] || { echo "$said" >&2; return 1; }
        sleep 0.2
    done
    # lpadmin warns that printer drivers, a PPD among them, are deprecated.
    [ -z "$said" ] || grep -v 'drivers are deprecated' <<<"$said" >&2 || true
}
# Each queue's paper is A4, as its PPD says, given as the IPP default too (CUPS
# would answer US Letter to a program that asks it, and the PPD's to one that
# reads that).
for queue in quarvel_pdf quarvel_stopped quarvel_refusing; do
    again lpadmin -p "$queue" -E -v "quarvel-printout:$dir/printed" -P "$here/printout.ppd" -o media-default=iso_a4_210x297mm
done
again lpadmin -d quarvel_pdf
again cupsdisable quarvel_stopped
again cupsreject quarvel_refusing
echo "CUPS_SERVER=$socket" >"$dir/env"
