#!/usr/bin/env bash
# End to end: the Select drag of the real program under Xvfb with openbox, driven by real X input
# from xdotool, looked at on the screen and read back from the saved session.
#   selection_test.sh GRAINBOX GRAINBOX_TOOL
# The frame while dragging is the NOT-XOR of a red pen with the picture (cyan over the black
# background), and a drag past the window's top-left corner followed by "Erase All" erases up to
# the playfield's left and top edges only, leaving everything right of and below the start point.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder

render() { "$tool" render "$folder/files/session.gam" --out "$1"; }
# The number of pixels of a PNG that are exactly the colour $2.
pixels_of() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean*w*h]' info: |
    awk '{ printf "%d\n", $1 + 0.5 }'
}

# ---- a world to select in: grains fall for a while, a barrier line is drawn across client row
# 300 from column 250 to 350, and the game is paused (PlayGame is kept with the settings).
launch_active
sleep 2
xdotool mousemove --sync $(at 249 300) mousedown 1
for x in $(seq 250 10 350); do xdotool mousemove --sync $(at "$x" 300); done
xdotool mouseup 1
keys_to "$window" ctrl+p
sleep 0.3
close_game
render "$E2E_TMP/before.png"
[ "$(identify -format '%wx%h' "$E2E_TMP/before.png")" = 1280x1024 ] || fail "the grid is not 1280x1024"

# The selection starts at client (300, 400), cell (300, 220), and ends left of and above the
# client area. Before the drag there is something to lose on both sides of that cell.
convert "$E2E_TMP/before.png" -crop 300x220+1+1 +repage "$E2E_TMP/inside0.png"
convert "$E2E_TMP/before.png" -crop 979x803+301+221 +repage "$E2E_TMP/beyond0.png"
[ "$(lit_pixels "$E2E_TMP/inside0.png")" -gt 0 ] || fail "nothing to erase in the selected area"
[ "$(lit_pixels "$E2E_TMP/beyond0.png")" -gt 0 ] || fail "nothing right of and below the start"

# ---- the drag: the frame on the screen while the button is held
set_option ActionMode 804
launch_active
[ "$cx" -gt 60 ] && [ "$cy" -gt 60 ] || fail "the window sits at the screen's corner ($cx, $cy)"
shot "$E2E_TMP/ground.png" "$cx" $((cy + 180)) 360 260
xdotool mousemove --sync $(at 300 400) mousedown 1
xdotool mousemove --sync $(at 200 300)
xdotool mousemove --sync $(at 100 200)
xdotool mousemove --sync $(at -30 -40)
sleep 0.3
shot "$E2E_TMP/framed.png" "$cx" $((cy + 180)) 360 260
# NOT-XOR with red keeps the red channel and inverts green and blue.
convert "$E2E_TMP/ground.png" -channel GB -negate +channel "$E2E_TMP/notxor.png"
changed=$(differing_pixels "$E2E_TMP/framed.png" "$E2E_TMP/ground.png")
unlike=$(differing_pixels "$E2E_TMP/framed.png" "$E2E_TMP/notxor.png")
[ "$changed" -gt 100 ] || fail "the drag shows no frame ($changed pixels changed)"
# Every pixel is either the ground or its NOT-XOR with red, never both.
[ $((changed + unlike)) -eq $((360 * 260)) ] ||
  fail "$((changed + unlike - 360 * 260)) frame pixels are not the NOT-XOR of red with the ground"
cyan=$(($(pixels_of "$E2E_TMP/framed.png" '#00ffff') - $(pixels_of "$E2E_TMP/ground.png" '#00ffff')))
[ "$cyan" -gt 100 ] || fail "the frame shows only $cyan cyan pixels over the black background"
# Over the barrier line the frame takes the line's colour into account.
convert "$E2E_TMP/framed.png" "$E2E_TMP/ground.png" -compose difference -composite -threshold 0 \
  "$E2E_TMP/changed.png"
convert "$E2E_TMP/ground.png" -fill white +opaque black "$E2E_TMP/coloured.png"
convert "$E2E_TMP/changed.png" "$E2E_TMP/coloured.png" -compose multiply -composite \
  "$E2E_TMP/over_colour.png"
[ "$(lit_pixels "$E2E_TMP/over_colour.png")" -gt 0 ] || fail "no frame pixel over a coloured cell"
pass "the frame is the NOT-XOR of red with the picture: $cyan cyan pixels over black"

# ---- the release opens the selection menu: Down to Cancel, then to "Erase All"
xdotool mouseup 1
sleep 0.5
xdotool key Down Down Return
sleep 0.5
close_game
render "$E2E_TMP/after.png"
# Cells 1 ... 300 of rows 1 ... 220 are empty; everything else, column 0 and row 0 included, is
# as it was.
convert "$E2E_TMP/after.png" -crop 300x220+1+1 +repage "$E2E_TMP/inside1.png"
[ "$(lit_pixels "$E2E_TMP/inside1.png")" -eq 0 ] || fail "Erase All left cells in the area"
for image in before after; do
  convert "$E2E_TMP/$image.png" -fill black -draw 'rectangle 1,1 300,220' "$E2E_TMP/$image-out.png"
done
outside=$(differing_pixels "$E2E_TMP/before-out.png" "$E2E_TMP/after-out.png")
[ "$outside" -eq 0 ] || fail "Erase All changed $outside cells outside columns 1-300, rows 1-220"
pass "a drag past the top-left corner erased columns 1-300, rows 1-220 and nothing else"

echo "selection_test: all checks passed"
