#!/usr/bin/env bash
# End to end: the single step, the screenshot key and the middle-button shapes.
#   step_shapes_screenshot_test.sh GRAINBOX GRAINBOX_TOOL
# A middle-button drag draws a straight barrier line, with Shift a rectangle outline, and in Erase
# mode cuts a gap; F12 writes PNGs of the presented playfield to screenshots/ that equal the saved
# world's picture; the period key while paused runs exactly the cycle that grainbox-tool's
# one-cycle run of the same saved game does, and the caption shows it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder files

close_program() {
  wmctrl -i -c "$window"
  wait_exit "$program_pid" 20 || fail "the program did not end after the close"
}
title() { xdotool getwindowname "$window"; }
# The saved session's picture, as grainbox-tool renders it, into the PNG file given.
session_picture() { "$tool" render "$folder/files/session.gam" --out "$1"; }

# ---- a line and a rectangle in Draw mode, width 4, on an empty world shown paused
"$tool" new --grid 1280x1024 --client 1280x1024 --empty --out "$folder/files/session.gam" >/dev/null
cat >"$folder/grainbox.ini" <<'INI'
[All]
PlayGame= 0
PlaySounds= 0
Left= 0
Top= 0
Width= 1000
Height= 800
ActionMode= 801
PenWidth= 4
DrawWidth= 4
INI
launch_program
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
wait_outer_geometry "$window" "0 0 1000 800" >/dev/null || true
sleep 0.5
read -r cx cy <<<"$(client_origin "$window")"
at() { echo $((cx + $1)) $((cy + $2)); }

xdotool mousemove --sync $(at 100 400) mousedown 2
xdotool mousemove --sync $(at 200 400)
xdotool mousemove --sync $(at 300 400) mouseup 2
xdotool mousemove --sync $(at 400 300) mousedown 2
xdotool mousemove --sync $(at 500 400)
xdotool keydown shift
xdotool mousemove --sync $(at 600 500) mouseup 2
xdotool keyup shift
sleep 0.5  # the paused game still presents a frame each tick

keys_to "$window" F12
sleep 0.3
keys_to "$window" F12
sleep 0.3
title | grep -q "Screenshot saved as $folder/screenshots/grainbox-" ||
  fail "the caption does not say where the screenshot went: $(title)"
mapfile -t shots < <(ls "$folder/screenshots")
[ "${#shots[@]}" -eq 2 ] || fail "F12 twice made ${#shots[@]} files: ${shots[*]}"
for name in "${shots[@]}"; do
  [[ $name =~ ^grainbox-[0-9]{4}(-[0-9]{2}){5}(-[0-9]+)?\.png$ ]] || fail "screenshot named $name"
done
close_program
session_picture "$E2E_TMP/drawn.png"
for name in "${shots[@]}"; do
  [ "$(identify -format '%wx%h' "$folder/screenshots/$name")" = 1280x1024 ] ||
    fail "$name is not the whole 1280x1024 playfield"
  differing=$(differing_pixels "$folder/screenshots/$name" "$E2E_TMP/drawn.png")
  [ "$differing" -eq 0 ] || fail "$name differs from the saved world in $differing pixels"
done
pass "F12 twice wrote ${shots[*]}, each the presented playfield pixel for pixel"

# Width 4: a barrier stroke is its line and copies from 3 rows above to 3 below.
# Line: columns 100 ... 300, rows 217 ... 223.
line_cells=$((201 * 7))
convert "$E2E_TMP/drawn.png" -crop 400x200+0+150 +repage "$E2E_TMP/line.png"
[ "$(lit_pixels "$E2E_TMP/line.png")" -eq "$line_cells" ] ||
  fail "the line covers $(lit_pixels "$E2E_TMP/line.png") cells, not $line_cells"
[ "$(convert "$E2E_TMP/drawn.png" -crop 400x200+0+150 +repage -trim -format '%wx%h%O' info:)" = \
  "201x7+100+67" ] || fail "the line is not at columns 100-300, rows 217-223"
# Rectangle: edges at rows 120 and 320 (7 rows each) across columns 400 ... 600, and the
# one-column sides at 400 and 600 between them.
rect_cells=$((2 * 201 * 7 + 2 * (320 - 3 - (120 + 3) - 1)))
convert "$E2E_TMP/drawn.png" -crop 400x400+350+50 +repage "$E2E_TMP/rect.png"
[ "$(lit_pixels "$E2E_TMP/rect.png")" -eq "$rect_cells" ] ||
  fail "the rectangle covers $(lit_pixels "$E2E_TMP/rect.png") cells, not $rect_cells"
[ "$(convert "$E2E_TMP/rect.png" -trim -format '%wx%h%O' info:)" = "201x207+50+67" ] ||
  fail "the rectangle is not at columns 400-600, rows 117-323"
[ "$(lit_pixels "$E2E_TMP/drawn.png")" -eq $((line_cells + rect_cells)) ] ||
  fail "cells outside the line and the rectangle changed"
pass "a middle-button drag drew the line, and with Shift the rectangle, on the cells expected"

# ---- Erase mode, width 6: a vertical middle-button drag across the line cuts columns 197 ... 203
set_option ActionMode 800
set_option PenWidth 6
set_option EraseWidth 6
launch_program
sleep 0.5
read -r cx cy <<<"$(client_origin "$window")"
xdotool mousemove --sync $(at 200 360) mousedown 2
xdotool mousemove --sync $(at 200 440) mouseup 2
sleep 0.3
close_program
session_picture "$E2E_TMP/erased.png"
convert "$E2E_TMP/erased.png" -crop 400x200+0+150 +repage "$E2E_TMP/cut.png"
[ "$(lit_pixels "$E2E_TMP/cut.png")" -eq $((line_cells - 7 * 7)) ] ||
  fail "the erased line covers $(lit_pixels "$E2E_TMP/cut.png") cells, not $((line_cells - 49))"
convert "$E2E_TMP/cut.png" -crop 7x7+197+67 +repage "$E2E_TMP/gap.png"
[ "$(lit_pixels "$E2E_TMP/gap.png")" -eq 0 ] || fail "the gap is not at columns 197-203"
pass "a middle-button drag in Erase mode cut the line where it crossed"

# ---- single step: a world with grains in the air and no streams (nothing random in a cycle
# without mixing), so the program's step and the tool's run must agree cell for cell
"$tool" new --grid 1280x1024 --client 1000x800 --out "$E2E_TMP/new.gam" >/dev/null
"$tool" run "$E2E_TMP/new.gam" --cycles 150 --client 1000x800 --out "$folder/files/session.gam" \
  >/dev/null
set_option ActionMode 801
set_option AllowMixing 0
set_option ShowStatus 1
set_option FullCount 1
launch_program
sleep 0.5
for _ in $(seq 8); do keys_to "$window" ctrl+s; done  # the most recent stream, each time
sleep 0.3
close_program
[ "$(session_field streams)" -le 1 ] || fail "streams are left: $(session_field streams)"
cp "$folder/files/session.gam" "$E2E_TMP/before_step.gam"

launch_program
sleep 0.5
before_title=$(title)
keys_to "$window" period
sleep 0.5
after_title=$(title)
read -r client_w client_h <<<"$(xwininfo -id "$window" |
  awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }')"
close_program
"$tool" run "$E2E_TMP/before_step.gam" --cycles 1 --client "${client_w}x${client_h}" --mixing 0 \
  --out "$E2E_TMP/one_cycle.gam" >/dev/null
"$tool" run "$E2E_TMP/before_step.gam" --cycles 2 --client "${client_w}x${client_h}" --mixing 0 \
  --out "$E2E_TMP/two_cycles.gam" >/dev/null
"$tool" render "$E2E_TMP/before_step.gam" --out "$E2E_TMP/before_step.png"
"$tool" render "$E2E_TMP/one_cycle.gam" --out "$E2E_TMP/one_cycle.png"
"$tool" render "$E2E_TMP/two_cycles.gam" --out "$E2E_TMP/two_cycles.png"
session_picture "$E2E_TMP/stepped.png"
[ "$(differing_pixels "$E2E_TMP/before_step.png" "$E2E_TMP/one_cycle.png")" -gt 0 ] ||
  fail "one cycle changes nothing in this world: the check would prove nothing"
[ "$(differing_pixels "$E2E_TMP/one_cycle.png" "$E2E_TMP/two_cycles.png")" -gt 0 ] ||
  fail "a second cycle changes nothing in this world: the check would prove nothing"
differing=$(differing_pixels "$E2E_TMP/stepped.png" "$E2E_TMP/one_cycle.png")
[ "$differing" -eq 0 ] || fail "the stepped world differs from one cycle's in $differing pixels"
diff <("$tool" info "$folder/files/session.gam") <("$tool" info "$E2E_TMP/one_cycle.gam") >&2 ||
  fail "the stepped session's contents differ from one cycle's"
count=$("$tool" info "$E2E_TMP/one_cycle.gam" | awk -F': ' '$1 == "count" { print $2 }')
count_text=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$count")  # 1,402 as the caption groups it
[[ $before_title != *TotalP* ]] || fail "the caption showed figures before any cycle: $before_title"
[[ $after_title == *"$count_text TotalP"* && $after_title == *"ms/Cycle"* ]] ||
  fail "the caption does not show the stepped cycle ($count_text grains): $after_title"
pass "the period key while paused ran exactly one cycle ($count grains) and the caption shows it"
echo "step_shapes_screenshot_test: all checks passed"
