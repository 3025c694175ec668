#!/usr/bin/env bash
# The Windows program on a screen too small for it at the user's font, as a
# laptop's is at a large font: the session's 1024x768 screen at 144 DPI with
# a 24-pixel message font, at which the main window would be 816 x 922
# pixels and its frame. The window is as large as fits, wholly on the
# screen, and every button's caption reads whole off the screen (the window
# enlarged twice, read by tesseract): a cut caption reads cut, one off the
# screen not at all.
# Usage: fit.sh WINE_DIR QUARVEL_EXE SAMPLES OUTPUT_FOLDER
set -euo pipefail
# shellcheck source=../shared/desktop_test.sh
source "$(dirname "$0")/../shared/desktop_test.sh"
wine_test "$@"

(cd "$work" && exec "$WINE" "$quarvel" </dev/null >/dev/null 2>&1) &
pid=$!
pids+=("$pid")
wait_for named_visible Quarvel || fail "the main window did not appear"
wid=$(xdotool search --onlyvisible --name '^Quarvel$' | head -n1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}')
shot="$out/windows-fit.png"
import -window root "$shot"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ] ||
    fail "the window (${WIDTH}x${HEIGHT} at $X,$Y) reaches past the ${screen_width}x${screen_height} screen ($shot)"
[ "$HEIGHT" -ge $((screen_height - 1)) ] ||
    fail "the window is ${WIDTH}x${HEIGHT}: smaller than the ${screen_width}x${screen_height} screen lets it be ($shot)"
echo "ok: the main window is ${WIDTH}x${HEIGHT} at $X,$Y, as tall as the ${screen_width}x${screen_height} screen"

# Read again, a second apart, up to three times: on a busy machine a window
# not yet drawn whole reads wrong once; a cut caption reads cut every time.
# One thread for tesseract: its threads wait for each other by spinning,
# and on a busy machine one reading then takes minutes.
read_window() {
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" -resize 200% "$work/window.png"
    OMP_THREAD_LIMIT=1 tesseract "$work/window.png" - 2>/dev/null | sed 's/^ *//; s/ *$//'
}
captions=("Add to Clip Board" "Print Routine" "About" "Quit")
all_whole() {
    local caption
    for caption in "${captions[@]}"; do grep -xF "$caption" <<<"$read_back" >/dev/null || return 1; done
}
for _ in 1 2 3; do
    read_back=$(read_window)
    all_whole && break
    sleep 1
done
for caption in "${captions[@]}"; do
    grep -xF "$caption" <<<"$read_back" >/dev/null ||
        fail "the button \"$caption\" does not read whole off the screen ($shot; read: $(tr '\n' '|' <<<"$read_back"))"
done
echo "ok: every button's caption reads whole"
echo "2 passed, 0 failed"
