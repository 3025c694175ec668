#!/usr/bin/env bash
# The real program read through the accessibility bus, as a screen reader
# sees it: a private X server, a D-Bus session bus and the AT-SPI bus, Qt's
# accessibility on, and pyatspi reading the tree (read_tree.py) and hearing
# the events a screen reader speaks (heard.py).
# Usage: atspi.sh QUARVEL SAMPLES_FOLDER
set -euo pipefail
quarvel=$(realpath "$1")
samples=$2
here=$(dirname "$0")
source "$here/../shared/desktop_test.sh"
start_x

eval "$(dbus-launch --sh-syntax)"
adopt "$DBUS_SESSION_BUS_PID"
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

# What a screen reader speaks, from the events it speaks: the focus on each
# entry picked, the first included; About, a dialog, with its credits.
heard=$(temporary_folder)/heard
/usr/bin/python3 "$here/heard.py" >"$heard" 2>/dev/null &
pids+=($!)
wait_for grep -q listening "$heard" || fail "the listener did not start"
start_quarvel "$work" "$quarvel"
# heard_line LINE: whether it was heard since the last key (mark).
mark() { heard_before=$(wc -l <"$heard"); }
heard_line() { tail -n +$((heard_before + 1)) "$heard" | grep -xF -- "$1" >/dev/null; }
mark
xdotool key Tab
wait_for heard_line "focused list Routines" || fail "Tab into the list is not spoken: $(cat "$heard")"
mark  # the list's focus comes last of what Tab brings
xdotool key Down
wait_for heard_line "focused list item Brumm's Large Sprite Routine" ||
    fail "the first entry picked, by Down, is not spoken: $(tail -n +$((heard_before + 1)) "$heard")"
mark
xdotool key Down
wait_for heard_line "focused list item De to OP1" || fail "the next entry picked is not spoken: $(cat "$heard")"
echo "ok: every entry picked is spoken, the first too: a focus event for it"
mark
xdotool key Tab Tab space  # About
credits="activated dialog Form2: Created by - Dravik | Special Thanks | Tessoly | All of the authors of there routines"
wait_for heard_line "$credits" || fail "About does not open as a dialog with its credits: $(cat "$heard")"
described="described dialog Form2: Created by - Dravik | Special Thanks | Tessoly | All of the authors of there routines"
wait_for heard_line "$described" || fail "About does not offer all four credits as it opens: $(cat "$heard")"
echo "ok: About opens as a dialog, its credits read with it"
about=$(xdotool search --onlyvisible --name '^Form2$' | head -n1)
xdotool windowfocus --sync "$about" key space  # Close, which has the focus
wait_for not_named_visible Form2 || fail "Close did not hide the About window"
xdotool windowfocus --sync "$wid" key alt+q
expect_exit_0

# The first pick by a letter: the first entry's, which is current already.
start_quarvel "$work" "$quarvel"
mark
xdotool key Tab
wait_for heard_line "focused list Routines" || fail "Tab into the list is not spoken: $(cat "$heard")"
mark
xdotool key b
wait_for heard_line "focused list item Brumm's Large Sprite Routine" ||
    fail "the first entry picked by its letter is not spoken: $(tail -n +$((heard_before + 1)) "$heard")"
echo "ok: the first entry picked by its first letter is spoken"
xdotool key alt+q
expect_exit_0
