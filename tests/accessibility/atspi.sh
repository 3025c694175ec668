#!/usr/bin/env bash
# The real program read through the accessibility bus, as a screen reader
# sees it: a private X server, a D-Bus session bus and the AT-SPI bus, Qt's
# accessibility on, and pyatspi reading the tree (read_tree.py).
# Usage: atspi.sh QUARVEL SAMPLES_FOLDER
set -euo pipefail
quarvel=$(realpath "$1")
samples=$2
here=$(dirname "$0")
source "$here/../shared/desktop_test.sh"
start_x

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
wait_for dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
    fail "the accessibility bus did not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

work=$(temporary_folder)
cp "$samples"/*.txt "$work"/
start_quarvel "$work" "$quarvel"
/usr/bin/python3 "$here/read_tree.py" "$work" || fail "the accessibility tree is not as it should be"
expect_exit_0
echo "ok: Quit, pressed through the accessibility bus, ends the program with 0"
