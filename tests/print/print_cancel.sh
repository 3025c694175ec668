#!/usr/bin/env bash
# A long print job as a user meets it under a real X server with no window
# manager: its progress dialog's Cancel clicked with the mouse, Escape, Space,
# Return and Tab then Space typed to it, and the main
# window closed meanwhile, and SIGTERM; each time nothing reaches the print
# server and the program goes on (or, closed, ends with exit code 0; sent
# SIGTERM, ends as signalled). Keys and clicks come
# through the X server (xdotool), as a user's do. The job is made long the way
# a user meets one: the print server keeps it waiting (the tests' own server,
# stopped for the moment with SIGSTOP), and the dialog says so.
# Usage: print_cancel.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER
# CUPS_SERVER must name the test print server (tests/print/cups_server.sh).
set -euo pipefail
source "$(dirname "$0")/../shared/desktop_test.sh"
x_test "$@"
trap 'resume_print_server; cleanup' EXIT

jobs_now() { lpstat -W all -o 2>/dev/null | wc -l; }
# The progress dialog: Quarvel's other window of its title, its role "progress".
dialog_shown() {
    dialog=$(window_of_role progress || true)
    [ -n "$dialog" ]
}
dialog_gone() { ! dialog_shown; }

# print: starts the program, picks Random Number, stops the print server,
# presses Alt+P and waits for the progress dialog to say it waits; sets dialog.
print() {
    start_quarvel "$work" "$quarvel"
    xdotool key Tab End Up   # "Random Number", next to last
    sleep 0.3
    jobs_before=$(jobs_now)
    pause_print_server
    xdotool key alt+p
    wait_for dialog_shown || fail "no progress dialog while the print server keeps the job waiting"
    sleep 1.5   # the dialog says it waits for the server
}

nothing_printed() {
    resume_print_server
    sleep 2
    [ "$(jobs_now)" -eq "$jobs_before" ] || fail "$1: a job reached the print server: $(lpstat -W all -o | tail -1)"
}

# --- Cancel, clicked -----------------------------------------------------------------
print
import -window root "$out/print-waiting.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# Cancel stands at the dialog's lower right.
xdotool mousemove $((X + WIDTH - 51)) $((Y + HEIGHT - 23)) click 1
wait_for dialog_gone || fail "a click on Cancel did not end the job"
nothing_printed "Cancel clicked"
xdotool search --onlyvisible --name '^Quarvel$' | grep -qx "$wid" || fail "the main window went"
echo "ok: Cancel clicked with the mouse ends the job, and nothing is printed"
xdotool windowfocus --sync "$wid"
xdotool key alt+q
expect_exit_0

# --- Escape, typed to the dialog ------------------------------------------------------
# With no window manager, the dialog takes the keyboard as it shows, and the
# main window has it again once the job has ended: no focus given by hand.
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
print
wait_for has_keyboard "$dialog" || fail "the progress dialog did not take the keyboard as it showed"
xdotool key Escape
wait_for dialog_gone || fail "Escape did not end the job"
nothing_printed "Escape"
wait_for has_keyboard "$wid" || fail "the main window did not have the keyboard again after the job"
echo "ok: Escape typed to the progress dialog ends the job; nothing is printed; the main window has the keyboard again"
xdotool key alt+q
expect_exit_0

# --- the main window closed during the job: the program ends, nothing printed ----------
print
python3 - "$wid" <<'PY'
# As a window manager's close button does: WM_DELETE_WINDOW.
import ctypes, sys
xcb = ctypes.CDLL("libxcb.so.1")
xcb.xcb_connect.restype = ctypes.c_void_p
xcb.xcb_intern_atom.restype = ctypes.c_uint
xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(ctypes.c_uint32 * 3)
x = ctypes.c_void_p(xcb.xcb_connect(None, None))
def atom(name):
    return xcb.xcb_intern_atom_reply(x, xcb.xcb_intern_atom(x, 0, len(name), name), None).contents[2]
event = (ctypes.c_uint8 * 32)()
event[0] = 33  # ClientMessage
event[1] = 32  # format
window = int(sys.argv[1])
ctypes.memmove(ctypes.addressof(event) + 4, ctypes.byref(ctypes.c_uint32(window)), 4)
ctypes.memmove(ctypes.addressof(event) + 8, ctypes.byref(ctypes.c_uint32(atom(b"WM_PROTOCOLS"))), 4)
ctypes.memmove(ctypes.addressof(event) + 12, ctypes.byref(ctypes.c_uint32(atom(b"WM_DELETE_WINDOW"))), 4)
# Checked, and its answer waited for: a client that ends right after an
# unchecked request may end before the server has carried it out, and on a
# busy machine the server then drops it (the close never came, 4 times in 6).
xcb.xcb_send_event_checked.restype = ctypes.c_uint
xcb.xcb_request_check.restype = ctypes.c_void_p
if xcb.xcb_request_check(x, xcb.xcb_send_event_checked(x, 0, window, 0, event)):
    sys.exit("the X server refused to send WM_DELETE_WINDOW to window %#x" % window)
PY
expect_exit_0
nothing_printed "the main window closed"
echo "ok: closing the main window during a job ends the program with exit code 0, and nothing is printed"

# --- the dialog's own keys: Space or Return on Cancel, Tab then Space ----------------------
# Each cancels the job; none acts in the main window once it has ended (Tab
# there would move its focus, Space then copy, and "Clip Borad" show).
for keys in space Return "Tab space"; do
    print
    xdotool windowfocus --sync "$dialog"
    # shellcheck disable=SC2086  # the keys are words
    xdotool key $keys
    wait_for dialog_gone || fail "$keys typed to the progress dialog did not end the job"
    nothing_printed "$keys typed to the progress dialog"
    sleep 1
    named_visible "Clip Borad" && fail "$keys typed to the progress dialog acted in the main window after the job"
    [ "$(window_count)" -eq 1 ] || fail "after $keys typed to the progress dialog, $(window_count) windows show"
    xdotool windowfocus --sync "$wid"
    xdotool key alt+q
    expect_exit_0
    echo "ok: $keys typed to the progress dialog cancels the job, nothing is printed, and nothing acts after it"
done

# --- SIGTERM during the job: the program ends as Quit does, nothing printed ----------
print
kill -TERM "$qpid"
code=0
timeout $((10 * patience)) tail --pid="$qpid" -f /dev/null || fail "SIGTERM during a job did not end the program"
wait "$qpid" || code=$?
[ "$code" -eq 143 ] || fail "SIGTERM during a job: exit status $code, not 143"
nothing_printed "SIGTERM during the job"
echo "ok: SIGTERM during a job ends the program, as signalled, and nothing is printed"
echo "7 passed, 0 failed"
