"""What the accessibility tests share: finding the running Quarvel and its
controls on the AT-SPI bus, as a screen reader does (Debian's pyatspi)."""

import os
import time

import pyatspi


# The tests' patience setting: every wait is that many times longer, as on
# a slow or busy machine (QUARVEL_TEST_PATIENCE, as the shell tests read it).
PATIENCE = int(os.environ.get("QUARVEL_TEST_PATIENCE") or 1)


def wait_for(find, seconds=10):
    """What `find` returns once it returns something, within `seconds`
    times the patience."""
    deadline = time.time() + seconds * PATIENCE
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    return find()


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def quarvel():
    """The running program's application node; None before it shows."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "quarvel":
            return app
    return None


def windows():
    app = quarvel()
    return [window for window in app if window is not None] if app is not None else []


def window_of(name, role):
    for window in windows():
        if window.getRole() == role and window.name == name:
            return window
    return None


def frame(name):
    return window_of(name, pyatspi.ROLE_FRAME)


def named(window, role, name):
    for node in descendants(window):
        if node.getRole() == role and node.name == name:
            return node
    return None
