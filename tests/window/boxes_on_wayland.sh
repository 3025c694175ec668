#!/usr/bin/env bash
# The real program on sway (headless, as an unprivileged user), natively:
# Alt+A and a Return typed right behind it, again and again, so that each
# confirmation closes as it opens, while Qt's Wayland thread is slow to let
# go of the compositor's answer for a frame (slow_frame_answer.c, loaded
# into the program). The program lives through every one, and an Alt+Q
# typed right behind a Return, while its box waits to hide, ends it.
# Qt 6.4.2's Wayland plugin, Debian 12's, freed that answer on its own
# thread and again on the main one when a window was hidden meanwhile; a
# program that hides its boxes at once crashes in most runs of this test,
# and one that hides them on Qt's first update after a frame now and then,
# in the sanitizer build on a busy machine.
# Usage: boxes_on_wayland.sh QUARVEL SAMPLES_FOLDER STAND_IN
set -euo pipefail
quarvel=$(realpath "$1")
samples=$(realpath "$2")
stand_in=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shared/desktop_test.sh"
source "$here/../clipboard/sway_session.sh"
trap 'keepers | xargs -r kill 2>/dev/null || true; cleanup' EXIT
fail() {
    echo "FAIL: $*" >&2
    # What the program said, past the Wayland log and the callbacks held: the
    # stand-in's word of a callback destroyed twice, an assertion, the top
    # 30 frames of each stack in a sanitizer's report.
    [ -f "${log:-}" ] && grep -av '^\[' "$log" | grep -v 'a frame callback held' |
        grep -av '^    #\([3-9][0-9]\|[1-9][0-9][0-9]\) ' | tail -n 60 >&2
    exit 1
}

start_sway "$quarvel"
session_samples "$samples"
# The stand-in where the session's user can load it.
cp "$stand_in" "$bin/slow_frame_answer.so"
chmod 644 "$bin/slow_frame_answer.so"
log=$run/program.log
# A sanitizer build's runtime wants to be the first library loaded; here the
# stand-in comes first, on purpose.
asan_options=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
(cd "$work" && as_user_exec LD_PRELOAD="$bin/slow_frame_answer.so" ASAN_OPTIONS="$asan_options" \
    QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$bin/quarvel" 2>"$log") &
qpid=$!
pids+=("$qpid")
wait_for window_focused Quarvel || fail "the main window did not take the keyboard focus"
keys_sure -k Tab -k Home

rounds=80
args=()
for _ in $(seq "$rounds"); do args+=(-M alt -k a -m alt -k Return -s 60); done
keys "${args[@]}"
boxes() { grep -ac 'set_title("Clip Borad")' "$log" || true; }
sleep 1
kill -0 "$qpid" 2>/dev/null || fail "the program ended while confirmations opened and closed ($(boxes) shown)"
[ "$(boxes)" -ge 10 ] || fail "only $(boxes) confirmations showed for $rounds Alt+A"
held=$(grep -ac 'slow_frame_answer: a frame callback held' "$log" || true)
[ "$held" -ge 10 ] || fail "the stand-in held only $held frame callbacks: it is not at work"
wait_for no_window_named "Clip Borad" || fail "a confirmation is left open"
echo "ok: $(boxes) confirmations closed by a Return typed right behind Alt+A, with Qt's Wayland thread slow: the program lives"

# Alt+Q typed right behind the Return, while the box waits for that answer
# to hide: it is the main window's, and ends the program.
wait_for window_focused Quarvel || fail "the main window does not have the keyboard focus"
keys_sure -M alt -k a -m alt -k Return -M alt -k q -m alt
expect_exit_0
echo "ok: and Alt+A, Return, Alt+Q typed as one end it"
