#!/usr/bin/env bash
# A private X server and a fresh Wine prefix for the Windows tests: 32-bit,
# run by Wine's 32-bit loader, for the shipped 32-bit program; or 64-bit, run
# by the 64-bit loader, for the 64-bit build of the same source.
#   wine_session.sh start DIR i386|x86-64 [DPI [FONT_PIXELS]]   writes DIR/env, which wine.sh reads
#   wine_session.sh stop DIR                      stops every process of the session, removes DIR
# DPI: the screen's, 96 by default. Wine reads it as its server and desktop
# start (Wine 10 takes no change to it within a running session), so it is
# written into the prefix before the session's server starts: a session
# keeps its DPI, and a test at another DPI has a session of its own.
# FONT_PIXELS: the height of the user's message font at that DPI, as a user
# who chose a larger one has it; Wine's own (Tahoma, 11 pixels at 96 DPI)
# when not given.
# Where this machine's kernel cannot run 32-bit code (the 32-bit loader fails
# with "Exec format error"), the 32-bit session runs it under emulation, in a
# namespace of its own (i386_emulation.sh). Its prefix is then a 64-bit one
# with the 32-bit half beside it, as a 64-bit Windows runs 32-bit programs:
# Wine's own services run natively, and only the 32-bit programs, the tests'
# and Quarvel, are emulated. Where neither is possible, start writes the
# reason to DIR/skip and exits 77: CTest reports the session, and every test
# that needs it, as skipped.
set -euo pipefail
command=$1
dir=$(realpath -m "$2")
# Debian puts the loaders and the Wine server in Wine's own folder, off the
# PATH: wine from wine32:i386, wine64 from wine64.
case "${3:-}" in
    i386) loader=/usr/lib/wine/wine arch=win32 package=wine32:i386 ;;
    x86-64) loader=/usr/lib/wine/wine64 arch=win64 package=wine64 ;;
    *) [ "$command" = stop ] || { echo "usage: $0 start DIR i386|x86-64 [DPI [FONT_PIXELS]]" >&2; exit 2; } ;;
esac
dpi=${4:-96}
font_pixels=${5:-}
here=$(dirname "$0")
wineserver=/usr/lib/wine/wineserver

# The Wine processes of the session: Wine's loaders (or, under emulation,
# qemu running them) whose environment names its prefix. Wine's own services,
# explorer.exe and the rest, outlive the programs that started them, and even
# the server's end, a while.
session_processes() {
    local each program
    for each in /proc/[0-9]*; do
        program=$(readlink "$each/exe" 2>/dev/null) || continue
        case "${program##*/}" in wine* | qemu-i386*) ;; *) continue ;; esac
        tr '\0' '\n' <"$each/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${each#/proc/}"
    done
    return 0
}

stop() {
    [ -d "$dir" ] || return 0
    if [ -f "$dir/env" ]; then
        # shellcheck disable=SC1091
        source "$dir/env"
        "$WINESERVER" -k 2>/dev/null || true
        # The server's end ends its clients; whatever is left is ended here,
        # and waited for, so that nothing of the session outlives its stop.
        for _ in $(seq 50); do [ -z "$(session_processes)" ] && break; sleep 0.1; done
        session_processes | xargs -r kill -KILL 2>/dev/null || true
        [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    fi
    bash "$here/i386_emulation.sh" stop "$dir"
    rm -rf "$dir"
}

case "$command" in
    stop) stop; exit 0 ;;
    start) ;;
    *) echo "usage: $0 start|stop DIR [i386|x86-64 [DPI]]" >&2; exit 2 ;;
esac

stop
mkdir -p "$dir"
[ -x "$loader" ] || { echo "FAIL: no Wine loader at $loader ($package; scripts/deps.sh test installs it)"; exit 1; }
emulated=""
if ! said=$("$loader" --version 2>&1); then
    if [[ "$said" != *"Exec format error"* ]]; then
        echo "FAIL: $loader --version: $said"
        exit 1
    fi
    cannot="this machine cannot run $3 code ($loader --version: Exec format error)"
    [ "$3" = i386 ] || { echo "$cannot" >"$dir/skip"; echo "skipped: $cannot"; exit 77; }
    if ! why=$(bash "$here/i386_emulation.sh" start "$dir"); then
        echo "$cannot, nor emulate it: $why" >"$dir/skip"
        echo "skipped: $(cat "$dir/skip")"
        exit 77
    fi
    if ! said=$("$dir/in-emulation" "$loader" --version 2>&1); then
        echo "FAIL: under emulation, $loader --version: $said"
        exit 1
    fi
    emulated=yes
    for program in wine64 wineserver; do
        printf '#!/bin/sh\nexec "%s" /usr/lib/wine/%s "$@"\n' "$dir/in-emulation" "$program" >"$dir/$program"
        chmod +x "$dir/$program"
    done
    loader=$dir/wine64 wineserver=$dir/wineserver arch=win64
fi

# shellcheck source=../shared/xvfb.sh
source "$here/../shared/xvfb.sh"
start_xvfb 1024x768 "$dir/display" || { echo "Xvfb did not start" >&2; exit 1; }
xvfb=$xvfb_pid

# Under emulation the 32-bit programs get an address space of 3.86 GiB
# reserved by qemu as a whole (QEMU_RESERVED_VA): on some kernels, qemu's own
# placing of them otherwise leaves Wine no room for the page every process
# shares with the system ("failed to map the shared user data"), and no
# 32-bit program starts, Wine's own set-up of the prefix among them.
# No .NET nor Gecko, nor the browser and the menu entries they would set up:
# nothing of Quarvel's uses them, and a prefix without them is made far
# quicker. Under emulation, no debugger either: Wine starts it for a program
# that crashes, and there it would take minutes to write its backtrace;
# without it, the program ends at once and its test fails.
cat >"$dir/env" <<ENV
export DISPLAY=:$(head -n1 "$dir/display")
export WINEPREFIX=$dir/prefix
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,iexplore.exe,winemenubuilder.exe${emulated:+,winedbg.exe}="
export WINE=$loader
export WINESERVER=$wineserver
export WINE_EMULATED=$emulated
export QUARVEL_TEST_PATIENCE=${emulated:+20}
export QEMU_RESERVED_VA=${emulated:+0xf7000000}
export XVFB_PID=$xvfb
ENV
# shellcheck disable=SC1091
source "$dir/env"
# No window manager here: unmanaged windows spare Wine its wait on each one.
# The first program run in a fresh prefix makes it, and waits for that.
# What Wine said goes with a failure: stop removes the folder and its log.
if ! "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >"$dir/wineboot.log" 2>&1; then
    echo "FAIL: Wine did not set up the prefix ($WINE reg add): $(tail -n 5 "$dir/wineboot.log")"
    exit 1
fi
# A call of reg while the prefix's first programs are still ending can
# fail: it is made again, up to three times.
#   set_value KEY NAME TYPE DATA
set_value() {
    local try
    for try in 1 2 3; do
        "$WINE" reg add "$1" /v "$2" /t "$3" /d "$4" /f </dev/null >>"$dir/wineboot.log" 2>&1 && return 0
        "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
    done
    echo "FAIL: Wine did not take $2 ($WINE reg add $1): $(tail -n 5 "$dir/wineboot.log")"
    exit 1
}
# The screen's DPI, where Wine 8 and Wine 10 each read it (96, Wine's own,
# needs nothing).
if [ "$dpi" != 96 ]; then
    for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        set_value "$key" LogPixels REG_DWORD "$dpi"
    done
fi
# The message font, as Windows keeps it: a LOGFONTW, its height in pixels
# at the screen's DPI (negative: the letters' own height).
if [ -n "$font_pixels" ]; then
    message_font=$(python3 -c '
import struct, sys
face = "Tahoma".encode("utf-16-le").ljust(64, b"\0")
print(struct.pack("<5i8B", -int(sys.argv[1]), 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0).hex() + face.hex())
' "$font_pixels")
    set_value 'HKCU\Control Panel\Desktop\WindowMetrics' MessageFont REG_BINARY "$message_font"
fi
# One Wine server for all the tests, so that each program starts at once:
# wait for the one wineboot left behind to end, then start it for good.
"$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
# (Its output to a file: the server it starts keeps what it was given open.)
if ! "$WINESERVER" -p </dev/null >"$dir/wineserver.log" 2>&1; then
    echo "FAIL: the Wine server did not start ($WINESERVER -p): $(tail -n 5 "$dir/wineserver.log")"
    exit 1
fi
if [ -n "$emulated" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "FAIL: the prefix has no 32-bit half: Wine's 32-bit set-up did not run under emulation ($dir/wineboot.log)"
    exit 1
fi
echo "ok: a $arch Wine prefix at $dpi DPI${font_pixels:+, its message font $font_pixels pixels tall,} on display $DISPLAY ($("$WINE" --version 2>&1))${emulated:+, its 32-bit programs under emulation}"
