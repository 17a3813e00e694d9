#!/bin/sh
# Makes fonts/DejaVuSans.ttf, the font of the smooth pictures: DejaVu Sans
# (Debian package fonts-dejavu-core) cut down to the characters those
# pictures can draw, U+0020-U+007E and U+00A0-U+00FF (their text is
# Latin-1). The glyphs, hinting, metrics and names are kept as they are, so
# the text is drawn pixel for pixel as with the whole font; FreeType then
# reads a 65 KB file instead of 760 KB, and its auto-hinter surveys some 190
# characters instead of 6,000, about 0.3 ms of every batch plot.
# Needs python3-fonttools.
#
#   scripts/subset-smooth-font.sh [source.ttf [output.ttf]]
set -eu
source=${1:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}
output=${2:-fonts/DejaVuSans.ttf}
# Debian's fontTools belongs to the system's Python, which need not be the
# first python3 on the PATH.
python=python3
if ! python3 -c 'import fontTools' 2>/dev/null && [ -x /usr/bin/python3 ]; then python=/usr/bin/python3; fi
"$python" -m fontTools.subset "$source" \
    --unicodes=U+0020-007E,U+00A0-00FF \
    --layout-features='*' --name-IDs='*' --name-legacy --name-languages='*' \
    --notdef-outline --recommended-glyphs --glyph-names --legacy-kern \
    --output-file="$output"
