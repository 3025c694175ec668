"""Reads the running Quarvel's accessibility tree through AT-SPI, as a screen
reader does: every control's role and name, a routine picked through the
list entry's accessible action, its text read through the text box's
accessible text, About opened and its labels read, Quit pressed through its
action.
Usage: read_tree.py ROUTINES_FOLDER   (Debian's /usr/bin/python3, pyatspi)"""

import sys

import pyatspi

from atspi_tree import descendants, frame, named, wait_for, window_of

folder = sys.argv[1]
failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures += 1


# The program's first showing on the bus: its start and the bus's first
# word with it, slow in the sanitizer build on a busy machine.
main = wait_for(lambda: frame("Quarvel"), seconds=30)
check(main is not None, "the main window is a frame named \"Quarvel\"")
if main is None:
    sys.exit(1)

seen = sorted((pyatspi.Accessible.getRoleName(node), node.name) for node in descendants(main) if node.name)
print("tree:", seen, flush=True)
expected = [
    (pyatspi.ROLE_IMAGE, "Banner"),
    (pyatspi.ROLE_TEXT, "Routine"),
    (pyatspi.ROLE_LIST, "Routines"),
    (pyatspi.ROLE_PUSH_BUTTON, "Add to Clip Board"),
    (pyatspi.ROLE_PUSH_BUTTON, "Print Routine"),
    (pyatspi.ROLE_PUSH_BUTTON, "About"),
    (pyatspi.ROLE_PUSH_BUTTON, "Quit"),
]
for role, name in expected:
    node = named(main, role, name)
    check(node is not None, "%s named \"%s\"" % (role, name))
for name in ("Banner", "Routine", "Routines"):
    node = next((n for n in descendants(main) if n.name == name), None)
    check(node is not None and node.description != "", "\"%s\" has a description" % name)

# Pick "Random Number" as a screen reader user does: the list offers no
# selection of its own here (Qt 6.4), its entries a "Toggle" action, which
# selects the entry.
routines = named(main, pyatspi.ROLE_LIST, "Routines")
entries = [entry.name for entry in routines]
check(len(entries) == 10 and entries[0] == "Brumm's Large Sprite Routine" and entries[-1] == "String Input",
      "the list's entries, in order: %s" % entries)
entry = routines[entries.index("Random Number")]
actions = entry.queryAction()
names = [actions.getName(i) for i in range(actions.nActions)]
check("Toggle" in names, "an entry's actions: %s" % names)
actions.doAction(names.index("Toggle"))
with open(folder + "/rand.txt", newline="") as routine:
    wanted = routine.read().replace("\r\n", "\n").replace("\r", "\n")
text = named(main, pyatspi.ROLE_TEXT, "Routine").queryText()
shown = wait_for(lambda: text.getText(0, -1) if text.getText(0, -1).startswith(wanted[:20]) else None)
check(shown is not None and shown.rstrip("\n") == wanted.rstrip("\n"),
      "picked through the accessibility bus, the text box's text is rand.txt")

# About, through the button's action: a dialog "Form2" with its labels.
named(main, pyatspi.ROLE_PUSH_BUTTON, "About").queryAction().doAction(0)
about = wait_for(lambda: window_of("Form2", pyatspi.ROLE_DIALOG))
check(about is not None, "About opens a dialog named \"Form2\"")
if about is not None:
    for caption in ("Created by - Dravik", "Special Thanks", "Tessoly", "All of the authors of there routines"):
        check(named(about, pyatspi.ROLE_LABEL, caption) is not None, "a label named \"%s\"" % caption)
    check(named(about, pyatspi.ROLE_PUSH_BUTTON, "Close") is not None, "a button named \"Close\"")
    credits = "Created by - Dravik\nSpecial Thanks\nTessoly\nAll of the authors of there routines"
    check(about.description == credits,
          "the dialog's description is its four credits in order, read as it opens (%r)" % about.description)
    check(named(about, pyatspi.ROLE_IMAGE, "Banner") is not None, "the banner named \"Banner\"")

named(main, pyatspi.ROLE_PUSH_BUTTON, "Quit").queryAction().doAction(0)
print("%d failed" % failures, flush=True)
sys.exit(1 if failures else 0)
