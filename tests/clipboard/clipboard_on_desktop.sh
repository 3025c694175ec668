#!/usr/bin/env bash
# The copy on KDE's and GNOME's compositors: KWin on its virtual output, or
# mutter headless, as an unprivileged user. Picked and copied with the
# keyboard, the routine is on the clipboard byte for byte when "Clip Borad"
# shows; Return and Alt+Q typed 20 ms apart close it and end the program;
# the copy is still there after Quit, target by target: on KDE from one
# keeper, which another program's copy ends; on GNOME from the compositor
# itself, with no keeper of Quarvel's.
# Usage: clipboard_on_desktop.sh kwin QUARVEL SAMPLES_FOLDER KWIN_KEYS
#        clipboard_on_desktop.sh gnome QUARVEL SAMPLES_FOLDER
#        (KWIN_KEYS empty where it could not be built)
set -euo pipefail
desktop=$1
quarvel=$(realpath "$2")
samples=$(realpath "$3")
kwin_keys=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shared/desktop_test.sh"
source "$here/sway_session.sh"
trap 'keepers | xargs -r kill 2>/dev/null || true; cleanup' EXIT

case "$desktop" in
    kwin)
        if [ -z "$kwin_keys" ]; then
            echo "skipped: no way to type into KWin (KDE's protocol package, plasma-wayland-protocols, is not installed)"
            exit 77
        fi
        if [ ! -x /usr/bin/kwin_wayland ]; then
            echo "skipped: KWin (kwin-wayland) is not installed"
            exit 77
        fi
        ;;
    gnome)
        if [ ! -x /usr/bin/mutter ]; then
            echo "skipped: GNOME's compositor (mutter) is not installed"
            exit 77
        fi
        ;;
    *) fail "no such desktop: $desktop" ;;
esac

# The program, its keeper and the key typers where the session's user can
# run them.
bin=$(temporary_folder)
chmod 755 "$bin"
for file in quarvel quarvel-clipboard-keeper; do cp "$(dirname "$quarvel")/$file" "$bin/"; done
cp "$here/mutter_keys.py" "$bin/"
[ -z "$kwin_keys" ] || cp "$kwin_keys" "$bin/kwin_keys"
run=$(temporary_folder)
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$run"
chmod 700 "$run"
session_env=(PATH=/usr/bin:/bin HOME="$run" XDG_RUNTIME_DIR="$run" LANG=C.UTF-8 WAYLAND_DISPLAY=wayland-quarvel)
pass_leak_suppressions

if [ "$desktop" = kwin ]; then
    # KWin's own file carries a capability (to raise its limits) that a
    # container may not grant, so that it would not start at all: its copy
    # has none.
    cp /usr/bin/kwin_wayland "$bin/kwin_wayland"
    (cd / && as_user_exec KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$bin/kwin_wayland" --virtual \
        --socket wayland-quarvel --width 1024 --height 768 >"$run/desktop.log" 2>&1) &
    pids+=($!)
    type_keys() { as_user "$bin/kwin_keys" "$@"; }
    copy_keys=(Tab Home alt+a)
    # KWin gives the new window the keyboard.
    ready_for_keys() { keyboard_entered 1; }
    # The clipboard as a Wayland client reads it, by its data-control protocol.
    clipboard_as() { as_user timeout 5 wl-paste -n -t "$1" 2>/dev/null; }
else
    # mutter's remote-desktop interface, which types the keys, is on the
    # session bus.
    (as_user_exec dbus-daemon --session --nofork --nopidfile --address="unix:path=$run/bus" >/dev/null 2>&1) &
    pids+=($!)
    session_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")
    wait_for test -S "$run/bus" || fail "the session bus did not start"
    (cd / && as_user_exec mutter --headless --wayland --virtual-monitor 1024x768 \
        --wayland-display wayland-quarvel >"$run/desktop.log" 2>&1) &
    pids+=($!)
    type_keys() { as_user /usr/bin/python3 "$bin/mutter_keys.py" "$@"; }
    # Alt+A held down until the copy is made, as a user's key often is: no
    # key comes between the click and the copy's offer, so the offer answers
    # the key that made it, and a second offer would answer the same key.
    copy_keys=(Tab Home -h 500 alt+a)
    ready_for_keys() { keyboard_entered 1; }
    # mutter gives the clipboard only to the window that has the keyboard,
    # and to X clients through XWayland: read there, no window's focus taken.
    x_display() { sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$run/desktop.log"; }
    wait_for eval '[ -n "$(x_display)" ]' || { cat "$run/desktop.log" >&2; fail "mutter started no XWayland"; }
    # mutter makes the keyboard with the first key typed: one kept for the
    # whole test, so that the window is given it as it takes the focus.
    (as_user_exec /usr/bin/python3 "$bin/mutter_keys.py" --hold >/dev/null 2>&1) &
    pids+=($!)
    clipboard_as() {
        as_user DISPLAY="$(x_display)" XAUTHORITY="$(ls "$run"/.mutter-Xwaylandauth.* | head -n1)" \
            timeout 5 xclip -o -selection clipboard -t "$(x_name "$1")" 2>/dev/null
    }
fi
wait_for test -S "$run/wayland-quarvel" || { cat "$run/desktop.log" >&2; fail "$desktop did not start"; }
echo "ok: $desktop runs"

session_samples "$samples"
# The X name of a Wayland type, for a reader on XWayland.
x_name() { [ "$1" = "text/plain;charset=utf-8" ] && echo UTF8_STRING || echo "$1"; }
clipboard_is() { clipboard_as "text/plain;charset=utf-8" | cmp -s - "$1"; }
# Each type a reader may ask for gives the routine, the same bytes.
types_are() {
    local type types=("text/plain;charset=utf-8" text/plain UTF8_STRING)
    # GNOME's compositor keeps a copy whose program has ended as UTF-8 text
    # alone (text/plain;charset=utf-8; UTF8_STRING for X clients).
    [ "$desktop" = gnome ] && [ "$2" = "after Quit" ] && types=("text/plain;charset=utf-8" UTF8_STRING)
    for type in "${types[@]}"; do
        clipboard_as "$type" >"$run/pasted" || true
        cmp -s "$run/pasted" "$1" || fail "$2, $type does not give the routine"
    done
}

# What the program tells the compositor and hears from it, from its Wayland
# log: a window of this title asked for, the keyboard given to a window.
log="$run/quarvel.log"
titled() { grep -qF "set_title(\"$1\")" "$log"; }
keyboard_entered() { [ "$(python3 "$here/../shared/wayland_log.py" entered "$log")" -ge "$1" ]; }

(cd "$work" && as_user_exec WAYLAND_DEBUG=1 QT_QPA_PLATFORM=wayland "$bin/quarvel" 2>"$log") &
qpid=$!
pids+=("$qpid")
wait_for titled Quarvel || fail "the main window did not appear"
wait_for ready_for_keys || fail "$desktop did not give the main window the keyboard"
type_keys "${copy_keys[@]}"
wait_for titled "Clip Borad" || fail "no confirmation after Alt+A"
clipboard_is "$first" || fail "\"Clip Borad\" showed while the clipboard did not hold the routine"
types_are "$first" "confirmed"
echo "ok: on $desktop, Alt+A puts the routine on the clipboard byte for byte before it is confirmed"
wait_for keyboard_entered 2 || fail "$desktop did not give the confirmation the keyboard"
type_keys -d 20 Return alt+q
expect_exit_0
echo "ok: on $desktop, Return then Alt+Q 20 ms later close the confirmation and end the program"
wait_for clipboard_is "$first" || fail "after Quit the clipboard lost the routine"
types_are "$first" "after Quit"
if [ "$desktop" = kwin ]; then
    [ "$(keeper_count)" -eq 1 ] || fail "$(keeper_count) keepers after Quit, not one"
    echo "ok: on KWin, after Quit the clipboard still gives the routine byte for byte, from one keeper"
    as_user wl-copy 'another program'
    wait_for no_keeper || fail "another program's copy did not end the keeper"
    echo "ok: on KWin, another program's copy ends the keeper"
else
    [ "$(keeper_count)" -eq 0 ] || fail "a keeper runs on GNOME, whose compositor keeps the copy itself"
    echo "ok: on GNOME, after Quit the compositor still gives the routine byte for byte; no keeper runs"
fi
