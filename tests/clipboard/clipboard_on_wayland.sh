#!/usr/bin/env bash
# The copy outlives the program on a Wayland desktop that drops a client's
# clipboard when it ends (sway), natively and through XWayland: picked and
# copied with the keyboard (wtype; xdotool on XWayland's display), the
# routine is on the clipboard byte for byte (wl-paste), still there after
# Quit (1 MiB too), kept by one keeper of this test's own after two runs,
# and another program's copy (wl-copy) ends the keeper. A reader that never
# reads stalls nothing; a paste in progress when another copy comes runs to
# its end, however long it takes nothing and however many readers never
# read; a reader that goes halfway leaves the keeper idle; STRING is
# Latin-1. Natively too: the
# main path, printing to the tests' PDF queue and About, with screenshots.
# Usage: clipboard_on_wayland.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER
#        (CUPS_SERVER set to the tests' print server)
set -euo pipefail
quarvel=$(realpath "$1")
samples=$(realpath "$2")
out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shared/desktop_test.sh"
source "$here/sway_session.sh"
trap 'keepers | xargs -r kill 2>/dev/null || true; cleanup' EXIT
mkdir -p "$out"

start_sway "$quarvel"
echo "ok: sway on $WAYLAND_DISPLAY, XWayland on $xdisplay"

session_samples "$samples"

# quarvel_native [VAR=value...] / quarvel_x: starts the program, natively or
# through XWayland, with the session's environment (as sway gives it:
# WAYLAND_DISPLAY, and DISPLAY for X clients). With $log set, the program
# writes its errors there, and with WAYLAND_DEBUG=1 its Wayland log.
start_program() {
    (
        cd "$work"
        [ -z "${log:-}" ] || exec 2>"$log"
        as_user_exec "$@"
    ) &
    qpid=$!
    pids+=("$qpid")
    wait_for window_named Quarvel || fail "the main window did not appear ($*)"
    wait_for window_focused Quarvel || fail "the main window did not take the keyboard focus ($*)"
}
quarvel_native() { start_program "$@" QT_QPA_PLATFORM=wayland CUPS_SERVER="${CUPS_SERVER:-}" CUPS_USER="$(id -un)" "$bin/quarvel"; }
quarvel_x() { start_program QT_QPA_PLATFORM=xcb DISPLAY="$xdisplay" "$bin/quarvel"; }
xkeys() { as_user DISPLAY="$xdisplay" xdotool "$@"; }

# copy_native: picks the first routine with Tab and Home, copies it with Alt+A,
# and closes the confirmation.
copy_native() {
    wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
    # One keyboard for all the keys: a keyboard that comes and goes while the
    # program is still busy with the pick can lose the keys Qt has not read.
    keys -k Tab -k Home -M alt -k a -m alt
    wait_for window_named "Clip Borad" || { screenshot "$out/wayland-no-confirmation.png"; fail "no confirmation after Alt+A"; }
    wait_for window_focused "Clip Borad" || fail "the confirmation does not have the keyboard focus"
    keys -k Return
    wait_for no_window_named "Clip Borad" || fail "the confirmation did not close"
}
quit_native() {
    wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
    keys -M alt -k q -m alt
    expect_exit_0
}

copy_x() {
    local wid
    wid=$(xkeys search --onlyvisible --name '^Quarvel$' | head -n1)
    xkeys windowfocus --sync "$wid" key Tab Home
    sleep 0.3
    xkeys key alt+a
    wait_for window_named "Clip Borad" || fail "no confirmation after Alt+A (XWayland)"
    xkeys key Return
    wait_for no_window_named "Clip Borad" || fail "the confirmation did not close (XWayland)"
}
quit_x() { xkeys key alt+q; expect_exit_0; }

# --- natively: copied, kept after Quit, ended by another copy -----------------
quarvel_native
screenshot "$out/wayland-started.png"
copy_native
clipboard_is "$first" || fail "after Alt+A the clipboard is not the routine, byte for byte"
echo "ok: natively, Alt+A puts the routine on the clipboard byte for byte"
quit_native
wait_for clipboard_is "$first" || fail "after Quit the clipboard lost the routine"
[ "$(keeper_count)" -eq 1 ] || fail "$(keeper_count) keepers after Quit, not one"
echo "ok: after Quit the clipboard still gives the routine byte for byte, from one keeper"

# Two runs, a routine of 1 MiB (with letters beyond ASCII): one keeper, the
# later copy. Meanwhile readers as other programs are: one that asks for the
# copy and never reads (its pipe fills at 64 KiB), which must leave Alt+Q
# working; a slow one, which takes a byte and then nothing for ten seconds,
# while another program's copy replaces Quarvel's; one that goes halfway.
readers=$(temporary_folder)
python3 -c "
import sys
line = '    ld hl,(ix+12)   ; the next row of the sprite, caf\u00e9 \u20ac\r\n'
text = line * (1048576 // len(line.encode()))
open(sys.argv[1], 'w', newline='', encoding='utf-8').write(text)
open(sys.argv[2], 'wb').write(text.encode('latin-1', errors='replace'))" "$first" "$readers/latin1"
quarvel_native
copy_native
as_user wl-paste -n | { head -c 1 >"$readers/started"; exec sleep 60; } &
stuck=$!
pids+=("$stuck")
# The slow one takes nothing for longer than the keeper ever waits on X11.
as_user wl-paste -n | { head -c 1; touch "$readers/slow-started"; sleep 35; cat; } >"$readers/slow" &
slow=$!
pids+=("$slow")
wait_for test -s "$readers/started" || fail "the reader that never reads got nothing"
wait_for test -e "$readers/slow-started" || fail "the slow reader got nothing"
# 70 more that never read, behind the slow one: more than the keeper served
# at once before, which then dropped the slow one as the oldest.
stuck_more=()
for n in $(seq 70); do
    as_user wl-paste -n | { head -c 1 >"$readers/stuck-$n"; exec sleep 60; } &
    stuck_more+=($!)
    pids+=($!)
done
all_stuck_started() { [ "$(find "$readers" -name 'stuck-*' -size +0 | wc -l)" -eq 70 ]; }
wait_for all_stuck_started || fail "of 70 readers that never read, only $(find "$readers" -name 'stuck-*' -size +0 | wc -l) got the copy's first byte"
quit_native
echo "ok: natively, a reader that never reads leaves the window answering: Alt+Q ends it"
wait_for clipboard_is "$first" || fail "after Quit the clipboard lost a routine of 1 MiB"
[ "$(keeper_count)" -eq 1 ] || fail "two runs left $(keeper_count) keepers"
echo "ok: a routine of 1 MiB is kept byte for byte, and two runs leave one keeper"
for target in STRING TEXT; do
    as_user wl-paste -n -t "$target" | cmp -s - "$readers/latin1" || fail "$target is not the routine in Latin-1"
done
for target in text/plain "text/plain;charset=utf-8" UTF8_STRING; do
    as_user wl-paste -n -t "$target" | cmp -s - "$first" || fail "$target is not the routine in UTF-8"
done
echo "ok: the keeper gives STRING and TEXT in Latin-1 (what it cannot hold as ?), as on X11, the others in UTF-8"
as_user wl-paste -n | head -c 100000 >/dev/null || true
keeper_pid=$(keepers | head -n1)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$keeper_pid/stat"; }
before=$(cpu_ticks)
sleep 1
spent=$(($(cpu_ticks) - before))
[ "$spent" -le 20 ] || fail "after a reader went halfway the keeper spent $spent of 100 ticks of a second"
echo "ok: after a reader goes halfway the keeper waits idle ($spent ticks in a second)"
kill "$stuck" "${stuck_more[@]}"
kill -0 "$slow" 2>/dev/null || fail "the slow reader was done before another copy came: nothing was tested"

printf 'another program' >"$run/other"
as_user wl-copy 'another program'
# The keeper goes on for the slow reader alone, which takes nothing for a
# while: it waits for it, idle, rather than asking again and again.
before=$(cpu_ticks)
sleep 2
spent=$(($(cpu_ticks) - before))
[ "$spent" -le 20 ] || fail "after another copy came the keeper spent $spent of 200 ticks of two seconds on a reader that took nothing"
echo "ok: once another copy has come, the keeper waits idle for a reader that takes nothing ($spent ticks in two seconds)"
timeout 60 tail --pid="$slow" -f /dev/null || fail "the slow reader did not end"
cmp -s "$readers/slow" "$first" ||
    fail "a paste in progress when another copy came was cut: $(stat -c %s "$readers/slow") of $(stat -c %s "$first") bytes"
echo "ok: a paste that takes nothing for 35 s, behind 71 readers that never read, runs to its end across another program's copy, byte for byte"
wait_for no_keeper || fail "another program's copy did not end the keeper"
clipboard_is "$run/other" || fail "the other program's copy is not on the clipboard"
echo "ok: another program's copy ends the keeper, and nothing of Quarvel is left running"
cp "$samples/Large.txt" "$first"

# --- natively, at a fast typist's pace ------------------------------------------
# Alt+A then Down 12 ms later copies the routine picked before Down. Then
# Ctrl+V, again and again, while another program keeps replacing the
# clipboard: no crash, and Alt+Q still ends the program.
quarvel_native
wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
keys -k Tab -k Home -s 300 -M alt -k a -m alt -s 12 -k Down
wait_for window_named "Clip Borad" || fail "no confirmation after Alt+A typed before Down"
clipboard_is "$first" || fail "Alt+A then Down copied another text than the routine picked before Down"
wait_for window_focused "Clip Borad" || fail "the confirmation does not have the keyboard focus"
keys -k Return
wait_for no_window_named "Clip Borad" || fail "the confirmation did not close"
echo "ok: natively, Alt+A then Down 12 ms later copies and confirms the routine picked before Down"
wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
keys -M shift -k Tab -m shift -M ctrl -k a -m ctrl -k Delete
copying=$(temporary_folder)/copying
touch "$copying"
(
    n=0
    while [ -f "$copying" ]; do
        n=$((n + 1))
        as_user wl-copy --foreground "copy $n" &
        sleep 0.02
        kill $! 2>/dev/null || true
    done
) &
pids+=($!)
for _ in $(seq 10); do
    keys -M ctrl -k v -s 12 -k v -s 12 -k v -s 12 -k v -s 12 -k v -s 12 -k v -m ctrl
done
rm -f "$copying"
sleep 0.5
kill -0 "$qpid" 2>/dev/null || fail "natively, Quarvel ended while pasting from a clipboard that kept changing"
quit_native
echo "ok: natively, 60 Ctrl+V while another program keeps copying: no crash, and Alt+Q ends the program"
as_user wl-copy 'another program'
wait_for no_keeper || fail "a keeper is left after the pastes"

# A reader that never reads present, Return on the confirmation and Alt+Q
# 20 ms behind it, typed as one without waiting for the main window to take
# the focus back: the program ends. (sway sends two keyboard leaves when a
# virtual keyboard goes, which Qt reports as "unexpected"; no key is lost.
# A busy compositor can still send Alt+Q to the confirmation the program
# has just closed: that Alt+Q reaches nothing, and is typed again, as a
# user would.)
log=$run/program.log
quarvel_native WAYLAND_DEBUG=1
keys -k Tab -k Home -M alt -k a -m alt
wait_for window_named "Clip Borad" || fail "no confirmation after Alt+A"
as_user wl-paste -n | { head -c 1 >"$readers/stalled-at-quit"; exec sleep 60; } &
stalled=$!
pids+=("$stalled")
wait_for test -s "$readers/stalled-at-quit" || fail "the reader that never reads got nothing"
keys_sure -k Return -d 20 -M alt -k q -m alt
expect_exit_0
kill "$stalled"
echo "ok: natively, Return then Alt+Q 20 ms later, with a reader that never reads: the box closes and the program ends"
unset log
as_user wl-copy 'another program'
wait_for no_keeper || fail "a keeper is left after Quit"

# --- natively, Ctrl+C in the terminal that started it: the copy is kept --------
# A terminal sends SIGINT to its job's whole process group: the program's
# own, here (setsid makes the program the leader of a group of its own, as a
# shell's job control does, and SIGINT is not left ignored, as this shell
# leaves it for a command it starts in the background). The keeper serving
# the copy is of no group of the program's, and the program hands the copy
# on as it ends.
start_program QT_QPA_PLATFORM=wayland CUPS_SERVER="${CUPS_SERVER:-}" CUPS_USER="$(id -un)" \
    env --default-signal=INT setsid "$bin/quarvel"
copy_native
wait_for clipboard_is "$first" || fail "natively, Alt+A does not put the routine on the clipboard"
[ "$(ps -o pgid= -p "$qpid" | tr -d ' ')" = "$qpid" ] || fail "the program does not lead a process group of its own"
kill -INT -- "-$qpid"
code=0
timeout $((10 * patience)) tail --pid="$qpid" -f /dev/null || fail "natively, SIGINT to the program's process group did not end it"
wait "$qpid" || code=$?
[ "$code" -eq 130 ] || fail "natively, SIGINT to the program's process group ended it with status $code, not 130"
wait_for clipboard_is "$first" || fail "natively, after SIGINT to the program's process group the clipboard lost the routine"
echo "ok: natively, SIGINT to the program's process group (Ctrl+C in its terminal) ends it with status 130, and the copy is kept"
as_user wl-copy 'another program'
wait_for no_keeper || fail "a keeper is left after another program's copy"

# --- through XWayland ---------------------------------------------------------
quarvel_x
copy_x
clipboard_is "$first" || fail "through XWayland, Alt+A does not put the routine on the clipboard"
quit_x
wait_for clipboard_is "$first" || fail "through XWayland, after Quit the clipboard lost the routine"
[ "$(keeper_count)" -eq 1 ] || fail "through XWayland, $(keeper_count) keepers after Quit, not one"
echo "ok: through XWayland, after Quit the clipboard gives the routine byte for byte"
as_user wl-copy 'another program'
wait_for no_keeper || fail "through XWayland, another program's copy did not end the keeper"
echo "ok: through XWayland, another program's copy ends the keeper"

# --- natively, a copy the compositor refuses -----------------------------------
# Through the accessibility bus alone no input reaches the program, and the
# compositor refuses its copy: error 521, and the clipboard left as it was.
(as_user_exec dbus-daemon --session --nofork --nopidfile --address="unix:path=$run/bus" >/dev/null 2>&1) &
pids+=($!)
plain_env=("${session_env[@]}")
session_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")
bus_up() { as_user dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1; }
wait_for bus_up || fail "the session bus did not start"
(as_user_exec /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1) &
pids+=($!)
a11y_up() {
    as_user dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
wait_for a11y_up || fail "the accessibility bus did not start"
printf 'before the refused copy' >"$run/before"
as_user wl-copy 'before the refused copy'
start_program QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$bin/quarvel"
cp "$here/refused_copy.py" "$here/../accessibility/atspi_tree.py" "$bin/"  # where the session's user can read them
said=$(as_user /usr/bin/python3 "$bin/refused_copy.py") || fail "the refused copy: $said"
echo "$said"
case "$said" in
    *"Run-time error '521':"*"Can't open Clipboard: the Wayland compositor did not"*) ;;
    *) fail "a copy the compositor refused was not error 521: $said" ;;
esac
clipboard_is "$run/before" || fail "after the refused copy the clipboard changed"
window_named "Clip Borad" && fail "a refused copy was confirmed"
echo "ok: a copy the compositor refuses is error 521, never confirmed, and the clipboard is left as it was"
quit_native
no_keeper || fail "a refused copy left a keeper"
session_env=("${plain_env[@]}")

# --- natively, the main path: pick, copy, print, About, Quit -------------------
if [ -n "${CUPS_SERVER:-}" ]; then
    since=$(temporary_folder)/since
    touch "$since"
    sleep 1
    # Started as its desktop entry starts it, with nothing chosen: natively.
    start_program CUPS_SERVER="$CUPS_SERVER" CUPS_USER="$(id -un)" "$bin/quarvel"
    swaymsg_tree | grep -q '"shell": "xdg_shell"' && ! swaymsg_tree | grep -q '"shell": "xwayland"' ||
        fail "started plainly, the program does not run natively on Wayland"
    echo "ok: started plainly, as its desktop entry does, the program runs natively on Wayland"
    copy_native
    wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
    keys -M alt -k p -m alt
    printed=$(printout_holding 'LargeRow' "$since") || fail "natively, Alt+P printed no PDF holding the routine"
    pdftotext -layout "$printed" "$out/wayland-printed.txt"
    rm -f "$printed"
    echo "ok: natively, Alt+P prints the routine on the tests' PDF queue"
    # About: Tab from the list to Add to Clip Board, then About; Space.
    wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
    keys -k Tab -k Tab -k space
    wait_for window_named Form2 || { screenshot "$out/wayland-no-about.png"; fail "natively, About did not open the About window"; }
    sleep 0.5
    screenshot "$out/wayland-about.png"
    wait_for window_focused Form2 || fail "the About window does not have the keyboard focus"
    keys -k space
    wait_for no_window_named Form2 || fail "natively, Close did not hide the About window"
    echo "ok: natively, About opens the About window and Close hides it"
    # Opened again (the About button has the focus back): a window that
    # waited to hide paints again, or the compositor never shows it.
    wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus after About"
    keys -k space
    wait_for window_named Form2 || { screenshot "$out/wayland-no-about-again.png"; fail "natively, About did not open the About window a second time"; }
    wait_for window_focused Form2 || fail "the About window opened again does not have the keyboard focus"
    keys -k space
    wait_for no_window_named Form2 || fail "natively, Close did not hide the About window opened again"
    echo "ok: natively, About opens the About window again after Close"
    screenshot "$out/wayland-main.png"
    quit_native
    as_user wl-copy 'another program'
    wait_for no_keeper || fail "the last keeper did not end"
else
    echo "skipped part: printing natively (CUPS_SERVER is not set)"
fi
echo "ok: the program on Wayland, natively and through XWayland"
