#!/usr/bin/env bash
# Redraws the window pictures with ImageMagick (IM6 "convert") and the DejaVu fonts.
# The results are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
IM="convert -define png:exclude-chunks=date,time"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Emblem: a chip on a rounded tile with a "V"; 128 x 128, 32 bits with alpha.
$IM -size 128x128 xc:none \
    -fill '#1f4e8c' -draw 'roundrectangle 4,4 123,123 22,22' \
    -fill '#d9e4f2' -draw 'rectangle 30,30 97,97' \
    -stroke '#d9e4f2' -strokewidth 5 \
    -draw 'line 40,14 40,30' -draw 'line 64,14 64,30' -draw 'line 88,14 88,30' \
    -draw 'line 40,97 40,113' -draw 'line 64,97 64,113' -draw 'line 88,97 88,113' \
    -draw 'line 14,40 30,40' -draw 'line 14,64 30,64' -draw 'line 14,88 30,88' \
    -draw 'line 97,40 113,40' -draw 'line 97,64 113,64' -draw 'line 97,88 113,88' \
    -stroke none -fill '#1f4e8c' -font "$FONT" -pointsize 56 -gravity center -annotate +0+2 'V' \
    "$tmp/emblem.png"
$IM "$tmp/emblem.png" -define icon:auto-resize=128 -depth 8 vantor.ico

# Mail picture: an envelope, 55 x 55, 32 bits with alpha.
$IM -size 55x55 xc:none \
    -fill '#f4f1e8' -stroke '#1f4e8c' -strokewidth 2 -draw 'rectangle 4,12 50,42' \
    -fill none -draw 'polyline 4,12 27,30 50,12' \
    "$tmp/mail.png"
$IM "$tmp/mail.png" -define icon:auto-resize=55 -depth 8 mail.ico

# Site picture: a banner with the product name, 172 x 55, 24 bits.
$IM -size 172x55 xc:'#1f4e8c' -fill '#d9e4f2' -font "$FONT" -pointsize 26 -gravity center \
    -annotate +0-4 'Vantor' -pointsize 10 -annotate +0+18 'www.example.com' \
    -type TrueColor -compress none BMP3:site.bmp
