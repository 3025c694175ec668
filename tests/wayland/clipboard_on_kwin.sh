#!/usr/bin/env bash
# The copy on KDE's compositor: KWin on its virtual output, as an
# unprivileged user. Picked and copied with the keyboard, the routine is on
# the clipboard byte for byte when "Clip Borad" shows; Return and Alt+Q typed
# 20 ms apart close it and end the program; the copy is still there after
# Quit, from one keeper, which another program's copy ends.
# Usage: clipboard_on_kwin.sh QUARVEL SAMPLES_FOLDER KWIN_KEYS
#        (KWIN_KEYS empty where it could not be built)
set -euo pipefail
quarvel=$(realpath "$1")
samples=$(realpath "$2")
kwin_keys=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shared/desktop_test.sh"
source "$here/sway_session.sh"
trap 'keepers | xargs -r kill 2>/dev/null || true; cleanup' EXIT

if [ -z "$kwin_keys" ]; then
    echo "skipped: no way to type into KWin (KDE's protocol package, plasma-wayland-protocols, is not installed)"
    exit 77
fi
if [ ! -x /usr/bin/kwin_wayland ]; then
    echo "skipped: KWin (kwin-wayland) is not installed"
    exit 77
fi

# The program, its keeper, the key typer and KWin where the session's user
# can run them. KWin's own file carries a capability (to raise its limits)
# that a container may not grant, so that it would not start at all: its
# copy has none.
bin=$(temporary_folder)
chmod 755 "$bin"
for file in quarvel quarvel-clipboard-keeper; do cp "$(dirname "$quarvel")/$file" "$bin/"; done
cp "$kwin_keys" "$bin/kwin_keys"
cp /usr/bin/kwin_wayland "$bin/kwin_wayland"
run=$(temporary_folder)
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$run"
chmod 700 "$run"
session_env=(PATH=/usr/bin:/bin HOME="$run" XDG_RUNTIME_DIR="$run" LANG=C.UTF-8 WAYLAND_DISPLAY=wayland-quarvel)
(cd / && as_user_exec KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$bin/kwin_wayland" --virtual \
    --socket wayland-quarvel --width 1024 --height 768 >"$run/kwin.log" 2>&1) &
pids+=($!)
wait_for test -S "$run/wayland-quarvel" || { cat "$run/kwin.log" >&2; fail "KWin did not start"; }
echo "ok: KWin on its virtual output"

work=$(temporary_folder)
cp "$samples"/*.txt "$work"/
chmod 755 "$work"
chmod 644 "$work"/*.txt
first="$work/Large.txt"

# What the program tells the compositor and hears from it, from its Wayland
# log: a window of this title asked for, the keyboard given to a window.
log="$run/quarvel.log"
titled() { grep -qF "set_title(\"$1\")" "$log"; }
keyboard_entered() { [ "$(grep -cE 'wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface' "$log")" -ge "$1" ]; }
type_keys() { as_user "$bin/kwin_keys" "$@"; }

(cd "$work" && as_user_exec WAYLAND_DEBUG=1 QT_QPA_PLATFORM=wayland "$bin/quarvel" 2>"$log") &
qpid=$!
pids+=("$qpid")
wait_for titled Quarvel || fail "the main window did not appear"
wait_for keyboard_entered 1 || fail "KWin did not give the main window the keyboard"
type_keys Tab Home alt+a
wait_for titled "Clip Borad" || fail "no confirmation after Alt+A"
clipboard_is "$first" || fail "\"Clip Borad\" showed while the clipboard did not hold the routine"
echo "ok: on KWin, Alt+A puts the routine on the clipboard byte for byte before it is confirmed"
wait_for keyboard_entered 2 || fail "KWin did not give the confirmation the keyboard"
type_keys -d 20 Return alt+q
expect_exit_0
echo "ok: on KWin, Return then Alt+Q 20 ms later close the confirmation and end the program"
wait_for clipboard_is "$first" || fail "after Quit the clipboard lost the routine"
[ "$(keeper_count)" -eq 1 ] || fail "$(keeper_count) keepers after Quit, not one"
echo "ok: on KWin, after Quit the clipboard still gives the routine byte for byte, from one keeper"
as_user wl-copy 'another program'
wait_for no_keeper || fail "another program's copy did not end the keeper"
echo "ok: on KWin, another program's copy ends the keeper"
