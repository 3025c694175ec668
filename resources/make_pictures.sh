#!/usr/bin/env bash
# Makes Quarvel's pictures: the icon (quarvel.ico, 32 x 32 and 16 x 16, 16
# colours, and the same picture as PNGs in icons/ for desktop icon themes) and
# the banner (banner.jpg, 390 x 135). Needs python3, ImageMagick 6
# and the DejaVu fonts (Debian: imagemagick fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")"

mkdir -p icons
python3 make_icon.py quarvel.ico --png icons

# ImageMagick's own convert, not whatever else goes by that name on the PATH.
convert=$(command -v convert-im6.q16 || command -v convert)
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mono=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf

# Title in the top strip (the About window shows only the top 57 pixels), a
# rule, then a few lines of assembly fading into the background.
"$convert" -size 390x135 gradient:'#10204a'-'#3a6ea5' \
    -fill '#9fe870' -draw 'rectangle 0,0 389,3' \
    -font "$bold" -pointsize 34 -fill '#00000080' -annotate +17+45 'Quarvel' \
    -fill '#ffffff' -annotate +15+43 'Quarvel' \
    -font "$mono" -pointsize 12 -fill '#cfe3ff' -annotate +182+26 'Z80 routine library' \
    -fill '#9fe870' -annotate +182+44 'for calculator programs' \
    -fill '#9fe870' -draw 'rectangle 15,56 375,57' \
    -font "$mono" -pointsize 11 -fill '#b8d0ee' \
    -annotate +15+76 'Random:' -annotate +87+76 'ld hl,(RandSeed)' \
    -annotate +87+92 'ld d,h' -annotate +87+108 'ld e,l' \
    -annotate +87+124 'add hl,hl' -annotate +207+124 '; seed * 2' \
    -strip -quality 90 -sampling-factor 4:2:0 banner.jpg
