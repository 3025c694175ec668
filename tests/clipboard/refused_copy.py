"""Copies a routine through the accessibility bus alone, as a screen reader
user may: the routine picked through its list entry's action, then "Add to
Clip Board" pressed through its action, no key or click having reached the
program. A Wayland compositor takes a copy only as the answer to input, so
it refuses this one: the program must say so (error 521), not confirm.
Prints the message; presses its OK.
Usage: refused_copy.py   (Debian's /usr/bin/python3, pyatspi; tests/accessibility/atspi_tree.py
beside it)"""

import sys
import time

import pyatspi

from atspi_tree import descendants, frame, named, wait_for, windows


main = wait_for(lambda: frame("Quarvel"))
if main is None:
    print("FAIL: no main window on the accessibility bus")
    sys.exit(1)
routines = named(main, pyatspi.ROLE_LIST, "Routines")
entry = next(e for e in routines if e.name == "Random Number")
actions = entry.queryAction()
actions.doAction([actions.getName(i) for i in range(actions.nActions)].index("Toggle"))
time.sleep(0.5)
named(main, pyatspi.ROLE_PUSH_BUTTON, "Add to Clip Board").queryAction().doAction(0)


def message():
    for window in windows():
        if window is main:
            continue
        said = " ".join(node.name for node in descendants(window) if node.getRole() == pyatspi.ROLE_LABEL)
        if said:
            return window, said
    return None


found = wait_for(message)
if found is None:
    print("FAIL: no message after the copy")
    sys.exit(1)
window, said = found
print("message:", said, flush=True)
ok = named(window, pyatspi.ROLE_PUSH_BUTTON, "OK")
if ok is not None:
    ok.queryAction().doAction(0)
sys.exit(0)
