#!/usr/bin/env bash
# End to end: the mouse modes of the real program under Xvfb with openbox, driven by real X input
# from xdotool, read back from the saved session (grainbox-tool info and render) and from the
# clipboard (xclip).
#   mouse_test.sh GRAINBOX GRAINBOX_TOOL
# A drawn line's barrier cells, a selection's "Erase Particles" and "Erase Barriers", "Copy",
# a double-click spout that emits, and a picture stamped at 100 %.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
E2E_ACCESSIBILITY=1  # the Print button is found over AT-SPI
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
start_accessibility
make_program_folder images
# A picture of our own: 40 x 20 of a colour that nothing else on the playfield has.
convert -size 40x20 xc:'#ff00ff' "$folder/images/block.png"

# drag X1 Y X2 [KEYS]: the left button from (X1, Y) along the row to (X2, Y), in steps of 10.
# The stroke starts at the first move the program sees; a busy program is handed queued moves
# merged into the latest, so the first one is given time to be seen on its own.
drag_row() {
  local x=$1 y=$2 to=$3
  xdotool mousemove --sync $(at $((x - 1)) "$y") mousedown 1
  while [ "$x" -le "$to" ]; do
    xdotool mousemove --sync $(at "$x" "$y")
    [ "$x" -eq "$1" ] && sleep 0.3
    x=$((x + 10))
  done
  xdotool mouseup 1
}
# select X1 Y1 X2 Y2 DOWNS: a Select drag, then the selection menu's item DOWNS steps down
select_area() {
  xdotool mousemove --sync $(at "$1" "$2") mousedown 1
  xdotool mousemove --sync $(at $((($1 + $3) / 2)) $((($2 + $4) / 2)))
  xdotool mousemove --sync $(at "$3" "$4")
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
  local k
  for k in $(seq "$5"); do xdotool key Down; done
  xdotool key Return
  sleep 0.5
}

# ---- a first start that lets grains fall, then pauses (PlayGame is kept with the settings)
launch_active
sleep 2
keys_to "$window" ctrl+p
sleep 0.3
close_game
barriers0=$(session_field 'barrier cells')
live0=$(session_field 'live particles')
[ "$live0" -gt 100 ] || fail "only $live0 grains after the first start"

# ---- Draw (the default mode, "PenWidth" 10): a line along client row 400 from column 20 to 120
launch_active
drag_row 20 400 120
close_game
barriers1=$(session_field 'barrier cells')
# 101 columns by PenWidth + 3 rows, on a part of the playfield that holds no barrier.
[ $((barriers1 - barriers0)) -eq $((101 * 13)) ] ||
  fail "the drawn line added $((barriers1 - barriers0)) barrier cells, not $((101 * 13))"
pass "a drawn line became 101 x 13 barrier cells"

# ---- Select: "Erase Particles" empties the area of grains only, "Erase Barriers" of barriers
set_option ActionMode 804
launch_active
select_area 1 181 660 450 4  # Down to Cancel, Erase All, Erase Barriers, Erase Particles
close_game
[ "$(session_field 'barrier cells')" -eq "$barriers1" ] || fail "Erase Particles changed barrier cells"
live2=$(session_field 'live particles')
[ "$live2" -lt "$live0" ] || fail "Erase Particles left all $live2 grains"
pass "select and Erase Particles removed grains ($live0 -> $live2) and no barrier"

launch_active
select_area 1 181 200 420 3
close_game
[ "$(session_field 'barrier cells')" -lt "$barriers1" ] || fail "Erase Barriers removed no barrier cell"
[ "$(session_field 'live particles')" -eq "$live2" ] || fail "Erase Barriers changed the grains"
pass "select and Erase Barriers removed barriers and no grain"

# ---- Select and Copy: a 40 x 20 picture on the clipboard
launch_active
select_area 10 190 49 209 6
xclip -selection clipboard -o -t TARGETS >"$E2E_TMP/targets" 2>/dev/null ||
  fail "nothing on the clipboard after Copy"
grep -q '^image/png$' "$E2E_TMP/targets" || fail "Copy offers no image/png"
grep -q '^image/bmp$' "$E2E_TMP/targets" || fail "Copy offers no image/bmp"
xclip -selection clipboard -o -t image/png >"$E2E_TMP/copy.png"
[ "$(identify -format '%wx%h' "$E2E_TMP/copy.png")" = 40x20 ] ||
  fail "the copied picture is $(identify -format '%wx%h' "$E2E_TMP/copy.png"), not 40x20"
pass "select and Copy put a 40 x 20 picture on the clipboard"
close_game

# ---- Spout: a double-click at (300, 350) appends a stream, which emits once the game runs
set_option ActionMode 802
set_option SpoutType 2
streams0=$(session_field streams)
launch_active
xdotool mousemove --sync $(at 300 350) click --repeat 2 --delay 80 1
keys_to "$window" ctrl+p
sleep 1.5
shot "$E2E_TMP/spout.png" $((cx + 300)) $((cy + 352)) 7 40
lit=$(lit_pixels "$E2E_TMP/spout.png")
keys_to "$window" ctrl+p
close_game
[ "$(session_field streams)" -eq $((streams0 + 1)) ] || fail "the double-click made no stream"
[ "$lit" -gt 20 ] || fail "the new spout poured nothing ($lit lit pixels below it)"
pass "a double-click spout was stored and emits"

# ---- Image: the 40 x 20 picture at 100 % double-clicked at (300, 400)
set_option ActionMode 803
sed -i "s|^ImageName=.*|ImageName=$folder/images/block.png|" "$folder/grainbox.ini"
set_option ImportSize 100
imported0=$(session_field 'imported cells')
launch_active
xdotool mousemove --sync $(at 300 400) click --repeat 2 --delay 80 1
sleep 0.3
close_game
[ $(($(session_field 'imported cells') - imported0)) -eq 800 ] ||
  fail "the stamp made $(($(session_field 'imported cells') - imported0)) imported cells, not 800"
"$tool" render "$folder/files/session.gam" --out "$E2E_TMP/render.png"
box=$(convert "$E2E_TMP/render.png" -fill black +opaque '#ff00ff' -format '%@' info:)
[ "$box" = "40x20+280+210" ] || fail "the stamp covers $box, not columns 280-319, rows 210-229"
pass "a picture stamped at 100 % covers columns 280 ... 319 and rows 210 ... 229"

# ---- Print: the Print button's dialog, printing to a PDF file (no printer is needed)
# The print dialog proposes "<home>/Print Job.pdf" when run from the home folder.
launch_active HOME="$folder"
click_button 515  # Print
dialog=$(wait_window '^Print' 15) || fail "the Print button opened no print dialog"
keys_to "$dialog" Return
for _ in $(seq 100); do
  [ -s "$folder/Print Job.pdf" ] && break
  sleep 0.1
done
[ -s "$folder/Print Job.pdf" ] || fail "no PDF file was printed: $(ls "$folder")"
sleep 0.5
pdfinfo "$folder/Print Job.pdf" >"$E2E_TMP/pdfinfo" || fail "the printout is no PDF file"
grep -q '^Pages: *1$' "$E2E_TMP/pdfinfo" || fail "the printout has not one page"
read -r pw ph <<<"$(sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\).*/\1 \2/p' "$E2E_TMP/pdfinfo")"
awk -v w="$pw" -v h="$ph" 'BEGIN { exit !(w > h) }' || fail "the page is not landscape"
close_game
pass "printing to a PDF file gave one landscape page"

echo "mouse_test: all checks passed"
