#!/usr/bin/env bash
# The real program under Xvfb at the desktop's font, as a desktop sets it
# (Debian's qt6ct platform theme, with a configuration of the test's own): a
# screenshot at each size, and every button's caption read back off the
# screen (its region enlarged three times, read by tesseract), as a user
# reads it: a cut caption reads cut. On a screen with room for the largest
# font, the window grows with the font; on a laptop's, with a panel at its
# top (the work area a desktop announces, _NET_WORKAREA), it grows only as
# far as the work area lets it, and it fits again when the panel grows.
# Usage: desktop_font.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER SCREEN WORK_AREA POINTS...
#   SCREEN as WIDTHxHEIGHT, WORK_AREA as X,Y,WIDTH,HEIGHT
set -euo pipefail
quarvel=$(realpath "$1")
samples=$2
out=$3
screen=$4
IFS=, read -r work_x work_y work_width work_height <<<"$5"
shift 5
mkdir -p "$out"
source "$(dirname "$0")/../shared/desktop_test.sh"
start_x "$screen"
set_work_area() { xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$1, $2, $3, $4"; }
set_work_area "$work_x" "$work_y" "$work_width" "$work_height"
work=$(temporary_folder)
cp "$samples"/*.txt "$work"/
# The main window's client area, and its buttons, as its table has them:
# left, top, width, height in twips, and the caption as it reads.
client_twips=(6120 6915)
buttons=("3960 4440 1815 495 Add to Clip Board" "3960 5040 1815 495 Print Routine"
    "3960 5640 1815 495 About" "3960 6240 1815 495 Quit")
px() { python3 -c "print(round($1 * 96 * $2 / 1440))"; }

# with_desktop_font POINTS: the program started at that desktop font.
with_desktop_font() {
    local config
    config=$(temporary_folder)
    mkdir -p "$config/qt6ct"
    printf '[Appearance]\nstyle=Fusion\n\n[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\n' \
        "$1" >"$config/qt6ct/qt6ct.conf"
    XDG_CONFIG_HOME=$config QT_QPA_PLATFORMTHEME=qt6ct start_quarvel "$work" "$quarvel"
}

# window_scale: the scale the main window is laid out at, read off its width.
window_scale() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    python3 -c "print($WIDTH / round(${client_twips[0]} * 96 / 1440))"
}

# check_window SCALE WHAT: the window, at that scale, inside the work area,
# and every button's caption on the screen reads whole.
check_window() {
    local scale=$1 what=$2 X Y WIDTH HEIGHT SCREEN WINDOW button left top width height caption inset region read_back
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ $((Y + HEIGHT)) -le $((work_y + work_height)) ] && [ $((X + WIDTH)) -le $((work_x + work_width)) ] ||
        fail "$what, the window (${WIDTH}x${HEIGHT} at $X,$Y) reaches past the work area ($work_width x $work_height at $work_x,$work_y)"
    for button in "${buttons[@]}"; do
        read -r left top width height caption <<<"$button"
        # Inside the button's frame, which would read as a letter.
        inset=$(python3 -c "print(round(4 * $scale))")
        region="$(($(px "$width" "$scale") - 2 * inset))x$(($(px "$height" "$scale") - 2 * inset))"
        region+="+$((X + $(px "$left" "$scale") + inset))+$((Y + $(px "$top" "$scale") + inset))"
        # Read again, a second apart, up to three times: on a busy machine a
        # screen not yet drawn whole reads wrong once; a cut caption reads
        # cut every time.
        for _ in 1 2 3; do
            import -window root -crop "$region" -resize 300% "$work/button.png"
            read_back=$(OMP_THREAD_LIMIT=1 tesseract "$work/button.png" - --psm 7 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
            [ "$read_back" = "$caption" ] && break
            sleep 1
        done
        [ "$read_back" = "$caption" ] ||
            fail "$what, the button \"$caption\" reads \"$read_back\" (region $region)"
    done
}

# The scale the font asks for, and the largest at which the window fits the
# work area, frame-less as it is with no window manager.
font_scale() { python3 -c "print(max(1.0, $1 / 9))"; }
room_scale() {
    python3 -c "print(min($1 * 1440 / (${client_twips[0]} * 96), $2 * 1440 / (${client_twips[1]} * 96)))"
}
near() { python3 -c "import sys; sys.exit(0 if abs($1 - $2) <= 0.01 else 1)"; }

passed=0
for points in "$@"; do
    with_desktop_font "$points"
    xdotool key Tab Home
    text_box_shows "$work/Large.txt" || fail "at $points pt, the pick did not show Large.txt"
    sleep 0.5
    shot="$out/desktop-font-${points}pt-$screen.png"
    import -window root "$shot"
    wanted=$(font_scale "$points")
    room=$(room_scale "$work_width" "$work_height")
    [ "$(python3 -c "print(1 if $wanted <= $room else 0)")" = 1 ] || wanted=$room
    scale=$(window_scale)
    near "$scale" "$wanted" || fail "at $points pt on $screen the window is at the scale $scale, not $wanted ($shot)"
    check_window "$scale" "at $points pt on $screen ($shot)"
    xdotool key alt+q
    expect_exit_0
    echo "ok: at a desktop font of $points pt on $screen the window is at the scale $scale, and every button's caption reads whole"
    passed=$((passed + 1))
done

# The work area shrinks under the window at the largest font (a panel
# grows, a dock appears): it fits again.
points=${!#}
with_desktop_font "$points"
before=$(window_scale)
work_height=$((work_height * 3 / 4))
set_work_area "$work_x" "$work_y" "$work_width" "$work_height"
wanted=$(python3 -c "print(min($(font_scale "$points"), $(room_scale "$work_width" "$work_height")))")
fits_again() { near "$(window_scale)" "$wanted"; }
wait_for fits_again || fail "at $points pt, the work area made ${work_height} pixels tall, the window stays at the scale $(window_scale) ($before before), not $wanted"
sleep 0.5
shot="$out/desktop-font-${points}pt-$screen-smaller-work-area.png"
import -window root "$shot"
check_window "$wanted" "at $points pt, after the work area shrank ($shot)"
xdotool key alt+q
expect_exit_0
echo "ok: at $points pt the work area shrank to $work_height pixels, and the window fits it again (scale $before, then $wanted)"
passed=$((passed + 1))
echo "$passed passed, 0 failed"
