#!/usr/bin/env bash
# The real program on a Wayland desktop (sway, headless, as an unprivileged
# user), natively, typed to with wtype at DELAY ms between keys: each key
# acts where it would have gone had the action before it run at once.
# - Alt+A then Return: copied, and the confirmation closed.
# - Alt+A, Return, Alt+P: copied, closed, then printed.
# - Alt+A, Return, Alt+Q: copied, closed, then the program ends.
# - Alt+P, Alt+A, Return, with a print server that takes the job at once,
#   and with one that keeps it waiting: printed, then copied and closed.
# Usage: keys_in_order_wayland.sh QUARVEL SAMPLES_FOLDER DELAY_MS
# CUPS_SERVER must name the test's print server (tests/print/cups_server.sh).
set -euo pipefail
quarvel=$(realpath "$1")
samples=$(realpath "$2")
delay=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shared/desktop_test.sh"
source "$here/../clipboard/sway_session.sh"
trap 'resume_print_server; keepers | xargs -r kill 2>/dev/null || true; cleanup' EXIT
fail() {
    echo "FAIL: $*" >&2
    # What reached the program last, from its own Wayland log; what shows
    # (a screenshot in the test's home folder).
    [ -f "${log:-}" ] && python3 "$here/../shared/wayland_log.py" keys "$log" >&2
    [ -f "${log:-}" ] && grep -av '^\[' "$log" | tail -n 5 >&2
    [ -f "${log:-}" ] && grep -aoE 'set_title\("[^"]*"\)' "$log" | tr '\n' ' ' >&2
    echo "windows: $(swaymsg_tree | grep -o '"name": "[^"]*"' | tr '\n' ' ')" >&2
    screenshot "$HOME/failure.png" 2>/dev/null && echo "screenshot: $HOME/failure.png" >&2
    [ -f "${log:-}" ] && cp "$log" "$HOME/failure-program.log" && echo "the program's log: $HOME/failure-program.log" >&2
    exit 1
}

start_sway "$quarvel"
session_samples "$samples"
# The keeper behind a script that writes down each time it is started, and
# how: the program asks whether the compositor offers a data-control protocol
# once a run, not at each copy and again at the end.
mv "$bin/quarvel-clipboard-keeper" "$bin/quarvel-clipboard-keeper.real"
printf '#!/bin/sh\necho "$*" >>"%s"\nexec "%s" "$@"\n' "$run/keeper-starts" "$bin/quarvel-clipboard-keeper.real" \
    >"$bin/quarvel-clipboard-keeper"
chmod 755 "$bin/quarvel-clipboard-keeper"
probes() { grep -cx -- '--wayland-probe' "$run/keeper-starts" 2>/dev/null || true; }
since=$work/since  # older than any printout
touch -d '-1 hour' "$since"
passed=0

# start: the program, natively, with the keyboard, "Brumm's Large Sprite
# Routine" picked, the clipboard another program's.
# What reached the program is read from its own Wayland log
# (keys_sure, tests/clipboard/sway_session.sh).
log=$run/program.log
start() {
    probes_before=$(probes)
    (cd "$work" && as_user_exec QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 CUPS_SERVER="$CUPS_SERVER" "$bin/quarvel" \
        2>"$log") &
    qpid=$!
    pids+=("$qpid")
    wait_for window_named Quarvel || fail "the main window did not appear"
    wait_for window_focused Quarvel || fail "the main window did not take the keyboard focus"
    keys_sure -k Tab -k Home
    as_user wl-copy 'not the routine'
    wait_for eval '[ "$(as_user timeout 5 wl-paste -n 2>/dev/null)" = "not the routine" ]' ||
        fail "another program's copy did not take the clipboard"
    rm -f "$(printouts)"/*.pdf
}
type_keys() { keys_sure -d "$delay" "$@"; }
no_box() { no_window_named "Clip Borad" && [ "$(swaymsg_tree | grep -c '"name": "Quarvel"')" -eq 1 ]; }
# The confirmation has shown (the program's own log says it asked for it),
# and is closed: on a busy machine the copy is on the clipboard before its
# box shows, and "no box" alone could be seen before the box came.
box_came() { [ "$(grep -ac 'set_title("Clip Borad")' "$log")" -ge 1 ]; }
copied_and_closed() {
    wait_for clipboard_is "$work/Large.txt" || fail "$1: the clipboard does not hold the routine"
    wait_for box_came || fail "$1: no confirmation showed"
    wait_for no_box || fail "$1: a box is left open"
}
printed() { printout_holding "$(sed -n 2p "$work/Large.txt")" "$since" >/dev/null || fail "$1: nothing printed"; }
# The run asked the keeper's probe once.
one_probe() { [ $(($(probes) - probes_before)) -eq 1 ] || fail "$1: the run probed $(($(probes) - probes_before)) times"; }
quit() {
    wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
    keys_sure -M alt -k q -m alt
    expect_exit_0
    one_probe "$1"
}

start
type_keys -M alt -k a -m alt -k Return
copied_and_closed "Alt+A Return"
quit "Alt+A Return"
echo "ok: natively on Wayland, Alt+A then Return $delay ms later: copied, and the confirmation closed"
passed=$((passed + 1))

start
type_keys -M alt -k a -m alt -k Return -M alt -k p -m alt
copied_and_closed "Alt+A Return Alt+P"
printed "Alt+A Return Alt+P"
quit "Alt+A Return Alt+P"
echo "ok: Alt+A, Return, Alt+P: copied, closed, printed"
passed=$((passed + 1))

start
type_keys -M alt -k a -m alt -k Return -M alt -k q -m alt
expect_exit_0
wait_for clipboard_is "$work/Large.txt" || fail "Alt+A Return Alt+Q: the copy is not kept after the end"
one_probe "Alt+A Return Alt+Q"
echo "ok: Alt+A, Return, Alt+Q: copied, closed, and the program ended"
passed=$((passed + 1))

for server_is in quick stopped; do
    start
    [ "$server_is" = quick ] || pause_print_server
    type_keys -M alt -k p -m alt -M alt -k a -m alt -k Return
    if [ "$server_is" = stopped ]; then
        sleep 1  # the keys are typed while the job waits
        resume_print_server
    fi
    printed "Alt+P Alt+A Return ($server_is server)"
    copied_and_closed "Alt+P Alt+A Return ($server_is server)"
    quit "Alt+P Alt+A Return ($server_is server)"
    echo "ok: Alt+P, Alt+A, Return with a $server_is print server: printed, copied, closed"
    passed=$((passed + 1))
done

# A job ended, its progress window shown (the server kept it waiting) or
# not (a quick job): some seconds later (past the 4 s after which Qt's
# progress dialog shows itself unasked), the next window the program opens
# and the keys after it are the program's as ever, and the job's progress
# window never comes back.
progress_shown() { [ "$(grep -ac 'set_title("Quarvel")' "$log")" -ge 2 ]; }
for job in waiting quick; do
    start
    [ "$job" = quick ] || pause_print_server
    type_keys -M alt -k p -m alt
    if [ "$job" = waiting ]; then
        wait_for progress_shown || fail "a job the print server keeps waiting showed no progress window"
        resume_print_server
    fi
    printed "Alt+P, a $job job"
    wait_for no_box || fail "a $job job's progress window is left open"
    sleep 5
    [ "$(swaymsg_tree | grep -c '"name": "Quarvel"')" -eq 1 ] || fail "a $job job's progress window came back"
    type_keys -M alt -k a -m alt -k Return
    copied_and_closed "Alt+A Return after a $job job"
    [ "$(swaymsg_tree | grep -c '"name": "Quarvel"')" -eq 1 ] || fail "a $job job's progress window came back"
    quit "Alt+A Return after a $job job"
    echo "ok: after a $job job, Alt+A, Return and Alt+Q act, and its progress window never comes back"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
