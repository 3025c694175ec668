# A private X server for a test, sourced by the tests' shells.
#
# start_xvfb SIZE DISPLAY_FILE: Xvfb with a screen of SIZE (WIDTHxHEIGHT), on
# a display number of its own between 100 and 999, another where that one is
# in use; once it is ready, its number is in DISPLAY_FILE and its id in
# xvfb_pid. Not the lowest free number, which an X server takes by itself:
# sway's XWayland looks for a free one among 0 to 32 only, and on a machine
# running several test runs side by side, servers that each took the lowest
# left it none ("No display available in the first 33").
start_xvfb() {
    local size=$1 file=$2 display
    for _ in $(seq 20); do
        display=$((100 + RANDOM % 900))
        [ ! -e "/tmp/.X$display-lock" ] || continue
        : >"$file"
        Xvfb ":$display" -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$file" </dev/null >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq $((100 * ${patience:-1}))); do
            [ -s "$file" ] && return 0
            kill -0 "$xvfb_pid" 2>/dev/null || break  # the number was taken meanwhile
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    done
    return 1
}
