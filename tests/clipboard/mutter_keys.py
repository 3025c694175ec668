#!/usr/bin/env python3
"""Types keys into a GNOME (mutter) session, as a user at the keyboard would,
through mutter's remote-desktop interface on the session bus.
  mutter_keys.py [-d MS] [-h MS] KEY...
                                  each KEY a name (Tab, Home, Return, Down, a)
                                  or a chord (alt+a); -d sets the gap before
                                  each key that follows it (default 20 ms),
                                  -h how long each is held down (default none)
  mutter_keys.py --hold           keeps a keyboard in the session until it is
                                  stopped, so that a window is given the
                                  keyboard as it takes the focus
mutter makes the session's keyboard when the first key comes, and reports
that key as already down when it gives the window the keyboard, so that the
window never sees it pressed: a Shift typed first makes the keyboard.
"""
import sys
import time

from gi.repository import Gio, GLib

CODES = {"Tab": 15, "Home": 102, "Return": 28, "Escape": 1, "Down": 108, "Up": 103, "space": 57,
         "alt": 56, "ctrl": 29, "shift": 42, "a": 30, "p": 25, "q": 16, "v": 47}
SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = SERVICE + ".Session"

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args=None):
    return bus.call_sync(SERVICE, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000, None)


def key(session, code, down):
    call(session, SESSION, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, down)))


def main(args):
    chords, gap, down, hold = [], 0.02, 0, args == ["--hold"]
    if hold:
        args = []
    while args:
        arg = args.pop(0)
        if arg in ("-d", "-h") and args:
            milliseconds = int(args.pop(0)) / 1000
            if arg == "-d":
                gap = milliseconds
            else:
                down = milliseconds
            continue
        try:
            chords.append(([CODES[name] for name in arg.split("+")], gap, down))
        except KeyError:
            sys.exit(f"mutter_keys: unknown key in {arg}")
    session = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession").unpack()[0]
    call(session, SESSION, "Start")
    key(session, CODES["shift"], True)
    key(session, CODES["shift"], False)
    time.sleep(0.3)
    while hold:
        time.sleep(3600)
    for codes, pause, held in chords:
        time.sleep(pause)
        for code in codes:
            key(session, code, True)
        time.sleep(held)
        for code in reversed(codes):
            key(session, code, False)
    # The session's keyboard goes with it: let the last key arrive first.
    time.sleep(0.2)
    call(session, SESSION, "Stop")


main(sys.argv[1:])
