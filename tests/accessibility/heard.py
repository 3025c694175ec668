"""Prints what a screen reader would speak, as the events it speaks reach the
AT-SPI bus: an object that takes the focus ("focused ROLE NAME"), a window
that is activated ("activated ROLE NAME", with the names of the labels in
it, which a screen reader reads with a dialog, then "described ROLE NAME"
with its description, the lines joined by " | ", where it has one). Prints "listening" once it
listens; runs until it is ended.
Usage: heard.py   (Debian's /usr/bin/python3, pyatspi)"""

import sys

import pyatspi

from atspi_tree import descendants


def say(line):
    print(line, flush=True)


def focused(event):
    if event.detail1 != 1 or event.source is None:
        return
    say("focused %s %s" % (event.source.getRoleName(), event.source.name))


def activated(event):
    window = event.source
    if window is None:
        return
    labels = [node.name for node in descendants(window) if node.getRole() == pyatspi.ROLE_LABEL and node.name]
    say("activated %s %s: %s" % (window.getRoleName(), window.name, " | ".join(labels)))
    if window.description:
        say("described %s %s: %s" % (window.getRoleName(), window.name, window.description.replace("\n", " | ")))


pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(activated, "window:activate")
say("listening")
try:
    pyatspi.Registry.start()
except KeyboardInterrupt:
    sys.exit(0)
