#!/usr/bin/env bash
# A private Wayland desktop for a test: sway on its headless backend, as an
# unprivileged user (sway refuses to run as root: as root the session runs as
# "nobody", with the program copied where that user can run it), with
# XWayland. Sourced by a test, after tests/shared/desktop_test.sh:
#   start_sway           starts it (again, up to three times, where sway
#                        could not start XWayland); sets $run (a folder
#                        that user owns), $bin (the program's copy),
#                        WAYLAND_DISPLAY, $xdisplay
#   as_user CMD...       runs a command in the session, as its user
#   as_user_exec CMD...  the same, in place of the (sub)shell
#   window_named NAME    whether sway shows a window of that title
#   window_focused NAME  whether that window has the keyboard focus
#   keys WTYPE_ARGS...   types through wtype (its keyboard exists only while
#                        it runs: it waits 0.4 s for the program to bind it)
#   keys_sure WTYPE_ARGS...  the same, and again what never reached the
#                        program, by its Wayland log ($log)
#   keepers              the ids of the keepers of this test's own copy
#   pass_leak_suppressions  a sanitizer build's leak options, for a session
#                        of the test's own ($bin and session_env set)
#   session_samples DIR  the routines where the session's user reads them
# Everything it starts is stopped by the test's cleanup.

session_env=()

as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups env -i "${session_env[@]}" "$@"
    else
        env -i "${session_env[@]}" "$@"
    fi
}

# The same, in place of the calling (sub)shell: its id is the command's.
as_user_exec() {
    if [ "$(id -u)" -eq 0 ]; then
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups env -i "${session_env[@]}" "$@"
    else
        exec env -i "${session_env[@]}" "$@"
    fi
}

# A sanitizer build's leak suppressions, where the session's user can read
# them ($bin), and its options into the session's environment.
pass_leak_suppressions() {
    [ -n "${LSAN_OPTIONS:-}" ] || return 0
    local suppressions="" option
    IFS=: read -ra options <<<"$LSAN_OPTIONS"
    for option in "${options[@]}"; do
        [[ "$option" == suppressions=* ]] && suppressions=${option#suppressions=}
    done
    if [ -n "$suppressions" ]; then
        cp "$suppressions" "$bin/lsan.supp"
        chmod 644 "$bin/lsan.supp"
    fi
    session_env+=(LSAN_OPTIONS="${LSAN_OPTIONS/$suppressions/$bin/lsan.supp}")
    # And the sanitizer's own options (cmake/desktop_test.cmake).
    [ -z "${ASAN_OPTIONS:-}" ] || session_env+=(ASAN_OPTIONS="$ASAN_OPTIONS")
}

# session_samples SAMPLES_FOLDER: the routines copied where the session's
# user can read them, into $work; $first is the first in the list, what Tab
# and Home pick.
session_samples() {
    work=$(temporary_folder)
    cp "$1"/*.txt "$work"/
    chmod 755 "$work"
    chmod 644 "$work"/*.txt
    first="$work/Large.txt"
}

# start_sway QUARVEL: the program, with its keeper and print module beside it.
start_sway() {
    local quarvel=$1 folder try
    bin=$(temporary_folder)
    chmod 755 "$bin"
    for file in quarvel quarvel-clipboard-keeper libquarvel-cups.so; do
        folder=$(dirname "$quarvel")
        [ -e "$folder/$file" ] && cp "$folder/$file" "$bin/"
    done
    # Now and then, on a busy machine, sway cannot start XWayland, and says
    # so in its log: a sway of its own is started again.
    for try in 1 2 3; do
        sway_with_xwayland && return 0
        echo "sway gave no XWayland display (try $try): $(grep -i xwayland "$run/sway.log" | tail -n 3)" >&2
    done
    fail "sway gave no XWayland display in three tries"
}

# sway_with_xwayland: one sway of its own, in a new $run, and whether it
# gave an XWayland display (else it is stopped).
sway_with_xwayland() {
    local sway
    run=$(temporary_folder)
    [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$run"
    chmod 700 "$run"
    session_env=(PATH=/usr/bin:/bin HOME="$run" XDG_RUNTIME_DIR="$run" LANG=C.UTF-8)
    pass_leak_suppressions
    printf 'xwayland enable\noutput HEADLESS-1 resolution 1024x768\n' >"$run/config"
    chmod 644 "$run/config"
    (cd / && as_user_exec WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$run/config" >"$run/sway.log" 2>&1) &
    sway=$!
    pids+=("$sway")
    sway_socket() { ls "$run"/sway-ipc.*.sock 2>/dev/null | head -n1; }
    wait_for eval '[ -n "$(sway_socket)" ]' || { cat "$run/sway.log" >&2; fail "sway did not start"; }
    local display
    display=$(cd "$run" && ls wayland-? 2>/dev/null | head -n1)
    [ -n "$display" ] || fail "sway made no Wayland socket"
    session_env+=(WAYLAND_DISPLAY="$display")
    export WAYLAND_DISPLAY=$display
    # XWayland's display, as sway gives it to the programs it starts: none
    # (an empty line) where it could not start XWayland.
    as_user swaymsg -s "$(sway_socket)" exec 'echo "$DISPLAY" > "$XDG_RUNTIME_DIR/x-display"' >/dev/null
    x_display_known() { [ -s "$run/x-display" ]; }
    wait_for x_display_known || fail "sway ran no command"
    xdisplay=$(cat "$run/x-display")
    [ -n "$xdisplay" ] && return 0
    kill "$sway" 2>/dev/null || true
    wait "$sway" 2>/dev/null || true
    return 1
}

swaymsg_tree() { as_user swaymsg -s "$(ls "$run"/sway-ipc.*.sock | head -n1)" -t get_tree 2>/dev/null; }
window_named() { swaymsg_tree | grep -qF "\"name\": \"$1\""; }
no_window_named() { ! window_named "$1"; }
# Whether the window of that title has the keyboard focus: keys typed now
# reach it, however busy the machine is.
window_focused() {
    swaymsg_tree | python3 -c '
import json, sys
def focused(node):
    if node.get("focused") and node.get("name") == sys.argv[1]:
        return True
    return any(focused(child) for child in node.get("nodes", []) + node.get("floating_nodes", []))
sys.exit(0 if focused(json.load(sys.stdin)) else 1)' "$1"
}

keys() { as_user wtype -s 400 "$@"; }

# keys_sure WTYPE_ARGS...: types them, and types again those of the presses
# that never reached the program, up to three times. The compositor gives
# the program a new keyboard for each call of wtype; keys sent before the
# program has taken it up (wtype's pause for that, 0.4 s, can be too short
# on a busy machine), or after wtype has let it go, are lost. So is a key
# the compositor sends to a window the program has closed, before it has
# seen the close: the program has let go of the window's surface, and the
# key is addressed to nothing of the program's. The program's own Wayland
# log ($log, written with WAYLAND_DEBUG=1) says which presses came to a
# surface it still had; the others are typed again, with the modifiers held
# then. (A modifier comes as the keyboard's state, not as a key; keys held
# while the focus moves come with the focus: only the presses of keys are
# counted.)
presses_come() { python3 "$(dirname "${BASH_SOURCE[0]}")/../shared/wayland_log.py" presses "${log:-}"; }
# rest_of N WTYPE_ARGS: the arguments that type what follows the first N presses.
rest_of() {
    python3 - "$@" <<'PY'
import sys
came, args = int(sys.argv[1]), sys.argv[2:]
options, strokes = [], []
for i in range(0, len(args), 2):
    (options if args[i] in ("-d", "-s") else strokes).append(args[i : i + 2])
held, presses = [], 0
for at, (what, key) in enumerate(strokes):
    if what == "-k":
        if presses == came:
            rest = [["-M", h] for h in held] + strokes[at:]
            print(" ".join(word for pair in options + rest for word in pair))
            break
        presses += 1
    if what == "-M":
        held.append(key)
    elif what == "-m" and key in held:
        held.remove(key)
PY
}
keys_sure() {
    local args=("$@") before expected came
    for _ in 1 2 3; do
        before=$(presses_come)
        expected=$(printf '%s\n' "${args[@]}" | grep -cx -- '-k')
        keys "${args[@]}"
        wait_for eval '[ $(($(presses_come) - before)) -ge "$expected" ]' && return 0
        came=$(($(presses_come) - before))
        read -r -a args <<<"$(rest_of "$came" "${args[@]}")"
    done
    fail "the keys $* never all reached the program"
}

# (A test may have put the keeper behind a script that writes down how it
# was started: its program is then quarvel-clipboard-keeper.real.)
keepers() {
    local pid exe
    for pid in $(pgrep -x quarvel-clipboa 2>/dev/null); do
        exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        [ "$exe" = "$bin/quarvel-clipboard-keeper" ] || [ "$exe" = "$bin/quarvel-clipboard-keeper.real" ] && echo "$pid"
    done
    return 0
}
keeper_count() { keepers | wc -l; }
no_keeper() { [ "$(keeper_count)" -eq 0 ]; }

# The clipboard's text, as a Wayland client reads it.
clipboard_is() { as_user timeout 5 wl-paste -n 2>/dev/null | cmp -s - "$1"; }

screenshot() { as_user grim "$run/shot.png" && cp "$run/shot.png" "$1"; }
