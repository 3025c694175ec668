#!/usr/bin/env python3
"""Reads a program's Wayland log (written with WAYLAND_DEBUG=1): what the
keyboard brought it.

    wayland_log.py presses LOG   the presses of keys that came to a surface
                                 the program still had
    wayland_log.py entered LOG   how often the keyboard came to a surface
    wayland_log.py keys LOG      the keyboard's last 16 events, as logged

libwayland names an object by its interface and id: "wl_keyboard@38" up to
1.22, "wl_keyboard#38" from 1.23 on; both are read.
"""
import re
import sys

ID = r"[@#](\d+)"
CREATED = re.compile(r"-> wl_compositor[@#]\d+\.create_surface\(new id wl_surface" + ID + r"\)")
DESTROYED = re.compile(r"-> wl_surface" + ID + r"\.destroy\(\)")
ENTER = re.compile(r"wl_keyboard[@#]\d+\.enter\(\d+, wl_surface" + ID + ",")
LEAVE = re.compile(r"wl_keyboard[@#]\d+\.leave\(")
PRESS = re.compile(r"wl_keyboard[@#]\d+\.key\(\d+, \d+, \d+, 1\)")
KEYBOARD = re.compile(r"wl_keyboard[@#]\d+\.(key|enter|leave|modifiers)\(")


def lines(path):
    try:
        with open(path, errors="replace") as log:
            yield from log
    except FileNotFoundError:
        return


def presses(path):
    # A press counts when it came while the keyboard was on a surface the
    # program had not destroyed: a key sent to a closed window reached nothing.
    gone, focus, came = set(), None, 0
    for line in lines(path):
        if m := CREATED.search(line):
            gone.discard(m[1])
        elif m := DESTROYED.search(line):
            gone.add(m[1])
        elif m := ENTER.search(line):
            focus = m[1]
        elif LEAVE.search(line):
            focus = None
        elif PRESS.search(line) and focus is not None and focus not in gone:
            came += 1
    return came


def entered(path):
    return sum(1 for line in lines(path) if ENTER.search(line))


def keys(path):
    return "".join([line for line in lines(path) if KEYBOARD.search(line)][-16:])


if __name__ == "__main__":
    verbs = {"presses": presses, "entered": entered, "keys": keys}
    if len(sys.argv) != 3 or sys.argv[1] not in verbs:
        sys.exit("usage: wayland_log.py presses|entered|keys LOG")
    answer = verbs[sys.argv[1]](sys.argv[2])
    print(answer, end="" if isinstance(answer, str) else "\n")
