#!/usr/bin/env bash
# The copied routine outlives the program, on a plain X11 desktop with no
# clipboard manager: after Quit the clipboard still gives it byte for byte
# (xclip), 1 MiB too; once another program takes the clipboard nothing of
# Quarvel is left running; two runs leave one keeper; a clipboard another
# program took before Quit starts nothing; a copy over 4 MiB (pasted into
# the text box) is refused with a message and changes nothing; SIGTERM,
# SIGHUP and SIGINT end the program as Quit does, the copy kept, and then
# as the signal would have. With a clipboard manager
# (xfce4-clipman, from Debian), which keeps a history but does not answer
# the request to save the clipboard, the program asks, waits a second, and
# leaves the routine with its keeper: kept, and no five-second wait.
# Usage: clipboard_after_quit.sh QUARVEL SAMPLES_FOLDER KEEPER_CLIENT
set -euo pipefail
samples=$2
client=$(realpath "$3")
source "$(dirname "$0")/../shared/desktop_test.sh"
x_test "$1" "$samples"

keeper=$(dirname "$quarvel")/quarvel-clipboard-keeper
keepers() { programs_on_display "$keeper" | wc -l; }
no_keeper() { [ "$(keepers)" -eq 0 ]; }
clipboard_is() { xclip -o -selection clipboard 2>/dev/null | cmp -s - "$1"; }
cleanup_keepers() { programs_on_display "$keeper" | xargs -r kill 2>/dev/null || true; }
trap 'cleanup_keepers; cleanup' EXIT

# copy: starts the program, picks the first routine, copies it, confirms.
copy() {
    start_quarvel "$work" "$quarvel"
    xdotool key Tab Home
    sleep 0.3
    xdotool key alt+a
    wait_for named_visible "Clip Borad" || fail "no confirmation after Alt+A"
    xdotool key Return
    wait_for not_named_visible "Clip Borad" || fail "the confirmation did not close"
}

# quit HOW: ends the program by Alt+Q or by clicking Quit; quit_ms says how
# long that took.
quit() {
    xdotool windowfocus --sync "$wid"
    local asked
    asked=$(date +%s%N)
    case "$1" in
        alt+q) xdotool key alt+q ;;
        click) xdotool mousemove --window "$wid" 324 432 click 1 ;;  # Quit (3960,6240 1815x495)
    esac
    expect_exit_0
    quit_ms=$(( ($(date +%s%N) - asked) / 1000000 ))
}

copy_and_quit() {
    copy
    quit "$1"
}

# --- kept after Quit, byte for byte, and gone when another program takes it ---------
copy_and_quit alt+q
clipboard_is "$work/Large.txt" || fail "after Quit the clipboard does not hold Large.txt: $(xclip -o -selection clipboard 2>&1 | head -2)"
[ "$(keepers)" -eq 1 ] || fail "$(keepers) keepers run, not one"
echo "ok: after Alt+Q the clipboard still holds the routine, byte for byte"
echo "taken by another program" | xclip -i -selection clipboard
wait_for no_keeper || fail "the keeper did not end when another program took the clipboard"
[ "$(programs_on_display "$quarvel" | wc -l)" -eq 0 ] || fail "something of Quarvel is still running"
echo "ok: another program takes the clipboard, and nothing of Quarvel is left running"

# --- 1 MiB, which X sends in pieces ----------------------------------------------------
big=$(temporary_folder)/Large.txt
python3 -c "
text = b''
for i in range(100000):
    line = ('\tld hl,(ix+%d)\t; row %d, %s\r\n' % (i % 128, i, 'é€' * (i % 7))).encode()
    if len(text) + len(line) > 1040000: break
    text += line
open('$big', 'wb').write(text)"
cp "$big" "$work/Large.txt"
copy_and_quit click
clipboard_is "$work/Large.txt" || fail "after Quit the clipboard does not hold the 1 MiB routine whole"
echo "ok: a 1 MiB routine outlives the program whole (Quit clicked)"
cp "$samples/Large.txt" "$work/Large.txt"

# --- two runs: one keeper ---------------------------------------------------------------
copy_and_quit alt+q
[ "$(keepers)" -eq 1 ] || fail "$(keepers) keepers run after two runs, not one"
clipboard_is "$work/Large.txt" || fail "after the second run the clipboard does not hold its routine"
echo "ok: two copies from two runs leave one keeper"
echo "taken" | xclip -i -selection clipboard
wait_for no_keeper || fail "the keeper did not end"

# --- the same bytes, of the same type, before and after Quit, target by target ------------------
# Every target the program serves while it runs (keeper/protocol.h's table
# is the keeper's, made to match it).
printf '; \xe2\x82\xac euro, \xf0\x9f\x98\x80 smile, caf\xc3\xa9\r\n\tret\r\n' >"$work/Large.txt"
copy
mapfile -t targets < <(xclip -o -selection clipboard -t TARGETS | grep -vxE 'TARGETS|MULTIPLE|TIMESTAMP|SAVE_TARGETS')
[ ${#targets[@]} -ge 4 ] || fail "the program serves too few targets: ${targets[*]}"
for target in "${targets[@]}"; do
    xclip -o -selection clipboard -t "$target" >"$work/before-${target//\//_}" || fail "no $target before Quit"
    "$client" type "$target" >"$work/type-${target//\//_}"
done
grep -q euro "$work/before-TEXT" || fail "TEXT before Quit is not the text: $(od -c "$work/before-TEXT" | head -2)"
quit alt+q
for target in "${targets[@]}"; do
    xclip -o -selection clipboard -t "$target" | cmp -s - "$work/before-${target//\//_}" ||
        fail "after Quit $target is not what it was before: $(xclip -o -selection clipboard -t "$target" | od -c | head -2)" \
             "against $(od -c "$work/before-${target//\//_}" | head -2)"
    [ "$("$client" type "$target")" = "$(cat "$work/type-${target//\//_}")" ] ||
        fail "after Quit $target is answered as $("$client" type "$target"), before as $(cat "$work/type-${target//\//_}")"
done
# The targets every owner serves by the rules (ICCCM): a program that asks
# when the copy was made, before it pastes, is answered after Quit too.
after=$(xclip -o -selection clipboard -t TARGETS)
for target in TARGETS TIMESTAMP; do
    grep -qx "$target" <<<"$after" || fail "after Quit the targets offered lack $target: $(tr '\n' ' ' <<<"$after")"
done
echo "ok: letters beyond Latin-1 paste the same, typed the same, before and after Quit, as ${targets[*]}; TARGETS and TIMESTAMP are offered after it"
echo "taken" | xclip -i -selection clipboard
wait_for no_keeper || fail "the keeper did not end"
cp "$samples/Large.txt" "$work/Large.txt"

# --- taken by another program before Quit: nothing is kept ---------------------------------
copy
another_program_copies "copied elsewhere afterwards"
quit alt+q
sleep 0.5
no_keeper || fail "a keeper started for a clipboard another program had taken"
[ "$(xclip -o -selection clipboard)" = "copied elsewhere afterwards" ] || fail "the other program's text was replaced"
echo "ok: a clipboard another program took before Quit is left alone, and no keeper starts"

# --- over 4 MiB, pasted into the text box: refused, nothing confirmed or lost -------------
huge=$(temporary_folder)/huge
python3 -c "
import sys
line = '\tld hl,(ix+12)\t; a row of a pasted sprite\n'
open(sys.argv[1], 'w').write(line * (5 * 1024 * 1024 // len(line)))" "$huge"
start_quarvel "$work" "$quarvel"
another_program_copies_file "$huge"
# The focus starts in the text box: all of it replaced by the paste, then
# copied. Typed together, so that the copy comes after the paste however
# long the program takes to it; another program's copy in between could
# come before the paste, which would then paste that.
xdotool key ctrl+a ctrl+v alt+a
wait_while_working "$qpid" has_windows 2 || fail "a copy of 5 MiB gave no message"
named_visible "Clip Borad" && fail "a copy of 5 MiB was confirmed"
xdotool key Return
wait_for has_windows 1 || fail "the message did not close on Return"
quit alt+q
# A copy made after all would have left the program the clipboard's owner,
# and a keeper for it at its end.
no_keeper || fail "a refused copy left a keeper"
timeout $((30 * patience)) xclip -o -selection clipboard | cmp -s - "$huge" ||
    fail "a refused copy changed the clipboard: it no longer holds the other program's 5 MiB"
echo "ok: a copy over 4 MiB is refused with a message, never confirmed, and the clipboard keeps what it held"

# --- a signal asking the program to end: it ends as Quit does, then as signalled -----------
# SIGTERM (kill, a session's end), SIGHUP (the terminal that started it
# closing), SIGINT (Ctrl+C in it); with the confirmation closed and open.
# The program starts with each signal's default action, as from a terminal
# (a background job of a script would have SIGINT ignored).
signalled=0
while read -r signal status box; do
    start_quarvel "$work" env --default-signal=INT "$quarvel"
    xdotool key Tab Home
    sleep 0.3
    xdotool key alt+a
    wait_for named_visible "Clip Borad" || fail "SIG$signal: no confirmation after Alt+A"
    if [ "$box" = closed ]; then
        xdotool key Return
        wait_for not_named_visible "Clip Borad" || fail "SIG$signal: the confirmation did not close"
    fi
    kill -"$signal" "$qpid"
    code=0
    timeout $((10 * patience)) tail --pid="$qpid" -f /dev/null || fail "SIG$signal: the program did not end"
    wait "$qpid" || code=$?
    [ "$code" -eq "$status" ] || fail "SIG$signal with the box $box: exit status $code, not $status"
    clipboard_is "$work/Large.txt" ||
        fail "after SIG$signal with the box $box the clipboard does not hold the routine: $(xclip -o -selection clipboard 2>&1 | head -2)"
    [ "$(keepers)" -eq 1 ] || fail "after SIG$signal, $(keepers) keepers run, not one"
    echo "ok: SIG$signal with the confirmation $box ends the program with status $code, and the copy is kept"
    echo "taken by another program" | xclip -i -selection clipboard
    wait_for no_keeper || fail "the keeper did not end when another program took the clipboard"
    signalled=$((signalled + 1))
done <<CASES
TERM 143 closed
HUP 129 closed
INT 130 closed
TERM 143 open
HUP 129 open
INT 130 open
CASES
[ "$signalled" -eq 6 ] || fail "only $signalled signal cases ran"

# Started with SIGHUP ignored (nohup), the program keeps it ignored.
start_quarvel "$work" nohup "$quarvel"
kill -HUP "$qpid"
sleep 1
[ "$(window_count)" -eq 1 ] || fail "started with SIGHUP ignored, SIGHUP ended the program"
xdotool windowfocus --sync "$wid" key alt+q
expect_exit_0
echo "ok: started with SIGHUP ignored, as nohup starts it, the program does not end by it"

# --- with a clipboard manager: it takes the routine, no keeper starts ---------------------
eval "$(dbus-launch --sh-syntax)"
adopt "$DBUS_SESSION_BUS_PID"
xfce4-clipman >/dev/null 2>&1 &
pids+=($!)
# The clipboard manager has taken up its work once it owns CLIPBOARD_MANAGER.
manager_runs() { python3 - <<'PY'
import ctypes, sys
xcb = ctypes.CDLL("libxcb.so.1")
xcb.xcb_connect.restype = ctypes.c_void_p
xcb.xcb_intern_atom.restype = ctypes.c_uint
xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(ctypes.c_uint32 * 3)
xcb.xcb_get_selection_owner.restype = ctypes.c_uint
xcb.xcb_get_selection_owner_reply.restype = ctypes.POINTER(ctypes.c_uint32 * 3)
x = ctypes.c_void_p(xcb.xcb_connect(None, None))
name = b"CLIPBOARD_MANAGER"
atom = xcb.xcb_intern_atom_reply(x, xcb.xcb_intern_atom(x, 0, len(name), name), None).contents[2]
owner = xcb.xcb_get_selection_owner_reply(x, xcb.xcb_get_selection_owner(x, atom), None).contents[2]
sys.exit(0 if owner else 1)
PY
}
wait_for manager_runs || fail "xfce4-clipman did not take up its work"
said=$(temporary_folder)/said
copy_and_quit alt+q 2>"$said"
clipboard_is "$work/Large.txt" || fail "after Quit, with a clipboard manager running, the clipboard does not hold the routine"
[ "$(keepers)" -eq 1 ] || fail "$(keepers) keepers run beside a manager that did not answer, not one"
# A second for the manager's answer; Qt's own wait for it would be five, and
# Qt says so when it gives up (whatever the machine's pace, so that the test
# asks that, not the time).
grep -q "clipboard manager in a reasonable time" "$said" &&
    fail "the program waited on the manager as Qt does: $(grep "clipboard manager" "$said")"
[ "$quit_ms" -lt $((4000 * patience)) ] || fail "quitting took $quit_ms ms: the program waited on the manager"
echo "ok: with a clipboard manager that does not answer, the routine is kept all the same, without Qt's wait (quit in $quit_ms ms)"
echo "9 passed, 0 failed"
