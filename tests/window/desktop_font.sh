#!/usr/bin/env bash
# The real program under Xvfb at the desktop's font, as a desktop sets it
# (Debian's qt6ct platform theme, with a configuration of the test's own), at
# 9, 11, 14 and 18 points: a screenshot of each, and every button's caption
# read back off the screen (its region enlarged three times, read by
# tesseract), as a user reads it: a cut caption reads cut.
# Usage: desktop_font.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER
set -euo pipefail
quarvel=$(realpath "$1")
samples=$2
out=$3
mkdir -p "$out"
source "$(dirname "$0")/../shared/desktop_test.sh"
start_x 1600x1200
work=$(temporary_folder)
cp "$samples"/*.txt "$work"/
# The buttons, as the main window's table has them: left, top, width,
# height in twips, and the caption as it reads.
buttons=("3960 4440 1815 495 Add to Clip Board" "3960 5040 1815 495 Print Routine"
    "3960 5640 1815 495 About" "3960 6240 1815 495 Quit")
px() { python3 -c "print(round($1 * 96 * $2 / 1440))"; }
passed=0
for points in 9 11 14 18; do
    config=$(temporary_folder)
    mkdir -p "$config/qt6ct"
    printf '[Appearance]\nstyle=Fusion\n\n[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"\n' \
        "$points" >"$config/qt6ct/qt6ct.conf"
    XDG_CONFIG_HOME=$config QT_QPA_PLATFORMTHEME=qt6ct start_quarvel "$work" "$quarvel"
    xdotool key Tab Home
    text_box_shows "$work/Large.txt" || fail "at $points pt, the pick did not show Large.txt"
    sleep 0.5
    import -window root "$out/desktop-font-${points}pt.png"
    scale=$(python3 -c "print(max(1.0, $points / 9))")
    eval "$(xdotool getwindowgeometry --shell "$wid")"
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
            read_back=$(tesseract "$work/button.png" - --psm 7 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
            [ "$read_back" = "$caption" ] && break
            sleep 1
        done
        [ "$read_back" = "$caption" ] ||
            fail "at $points pt the button \"$caption\" reads \"$read_back\" (region $region; $out/desktop-font-${points}pt.png)"
    done
    xdotool key alt+q
    expect_exit_0
    echo "ok: at a desktop font of $points pt every button's caption reads whole"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
