#!/usr/bin/env bash
# Draws Korvelle's icon, a Pong field in 16 x 16 machine pixels, and writes
# it as SVG, as PNGs of the sizes a desktop asks for, and as the Windows
# .ico, into docs/icon/. The files are committed; run this after changing
# the picture. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/icon}
mkdir -p "$out"
# '#' lit, '.' dark: two paddles, the ball, the dotted net.
picture=(
    "................"
    "................"
    ".......#........"
    "................"
    ".#.....#........"
    ".#.............."
    ".#.....#........"
    ".#..........#..."
    ".#.....#....#..."
    ".......#..#.#..."
    "............#..."
    ".......#....#..."
    "................"
    ".......#........"
    "................"
    "................"
)
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" width="256" height="256" shape-rendering="crispEdges">'
    echo '  <rect width="16" height="16" rx="2" fill="#000000"/>'
    for y in "${!picture[@]}"; do
        row=${picture[$y]}
        for x in $(seq 0 15); do
            [ "${row:$x:1}" = "#" ] && echo "  <rect x=\"$x\" y=\"$y\" width=\"1\" height=\"1\" fill=\"#ffffff\"/>"
        done
    done
    echo '</svg>'
} >"$out/korvelle.svg"
# The same picture as a 16 x 16 image, scaled by whole pixels.
{
    echo "P1 16 16"
    for row in "${picture[@]}"; do echo "$row" | sed 's/#/0 /g; s/\./1 /g'; done
} >"$out/base.pbm"
plain=(-define png:exclude-chunks=date,time +set date:create +set date:modify -strip)
for size in 16 32 48 64 128 256; do
    convert "$out/base.pbm" -filter point -resize "${size}x${size}" -type TrueColor "${plain[@]}" "$out/korvelle-$size.png"
done
convert "$out/korvelle-16.png" "$out/korvelle-32.png" "$out/korvelle-48.png" "$out/korvelle-256.png" "$out/korvelle.ico"
rm "$out/base.pbm"
echo "wrote $out"
