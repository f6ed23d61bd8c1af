#!/usr/bin/env bash
# Draws the Tarnivo icons: "QV" in gold serif capitals on a dark navy rounded square.
# Writes, beside this script: 32.png, 128.png, 128x128@2x.png (256 px), icon.ico (six images),
# icon.icns (Apple icon set of PNG images) and window-icon.rgba (the 32 x 32 default window icon as raw
# RGBA, 4,096 bytes, which the build embeds). Needs ImageMagick and Debian's fonts-dejavu-core.
# The outputs are committed; run this again only when the artwork changes.
set -euo pipefail
cd "$(dirname "$0")"

font=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
navy='#0f1b33'
gold='#c9a84c'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The master at 1024 px; every size is reduced from it so the small ones stay sharp.
convert -size 1024x1024 xc:none \
  -fill "$navy" -draw 'roundrectangle 0,0 1023,1023 200,200' \
  -fill none -stroke "$gold" -strokewidth 18 -draw 'roundrectangle 48,48 975,975 160,160' \
  -stroke none -fill "$gold" -font "$font" -pointsize 500 -gravity center -annotate +0+20 'QV' \
  "$work/master.png"

png() {  # png SIZE FILE: a strict 8-bit RGBA PNG without timestamps, so reruns give the same bytes
  convert "$work/master.png" -filter Lanczos -resize "$1x$1" -strip -define png:exclude-chunks=date,time \
    "PNG32:$2"
}

png 32 32.png
png 128 128.png
png 256 '128x128@2x.png'
convert 32.png -depth 8 rgba:window-icon.rgba

for size in 16 24 32 48 64 256; do png "$size" "$work/ico-$size.png"; done
convert "$work"/ico-{16,24,32,48,64,256}.png icon.ico

# Apple icon set: a big-endian length-prefixed list of (type, PNG) entries.
be32() { printf "\\x$(printf %02x $(($1 >> 24 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"; }
entries=(ic11:32 ic12:64 ic07:128 ic13:256 ic08:256 ic09:512)
: > "$work/body"
for entry in "${entries[@]}"; do
  type=${entry%%:*} size=${entry#*:}
  png "$size" "$work/icns-$size.png"
  length=$(( $(stat -c %s "$work/icns-$size.png") + 8 ))
  { printf %s "$type"; be32 "$length"; cat "$work/icns-$size.png"; } >> "$work/body"
done
{ printf icns; be32 $(( $(stat -c %s "$work/body") + 8 )); cat "$work/body"; } > icon.icns
