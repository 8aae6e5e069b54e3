#!/usr/bin/env bash
# End to end: the main and tools toolbars of the real program under Xvfb with openbox, driven by
# real X input from xdotool, read back over AT-SPI (the buttons' names, command ids and places),
# from the X server (the cursor image, through XFIXES), from screenshots and from the saved
# session.
#   toolbars_test.sh GRAINBOX GRAINBOX_TOOL CURSOR_IMAGE
# Every button inside the window at the first-start size, the overflow of a narrow window, the
# toolbar font, the mode cursor over the playfield only, presses on toolbar gaps that leave the
# world alone, and no hover frame left behind by a menu.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
E2E_ACCESSIBILITY=1
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")
cursor_image=$(realpath "$3")

start_x 1280x1024
start_accessibility
make_program_folder

launch() {  # launch [VAR=value ...]: the program, active, with cx cy cw ch its client area
  launch_program "$@"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  sleep 0.8
  read_client
}
read_client() {
  local info
  info=$(xwininfo -id "$window")
  read -r cx cy <<<"$(client_origin "$window")"
  cw=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  ch=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
}
names_of() {  # names_of TOOLBAR: the toolbar's button names, one a line, the overflow left out
  awk -F'\t' -v bar="$1" -v more="$overflow" '$1 == bar && $2 != more { print $2 }' "$E2E_TMP/buttons"
}
ids_of() {  # ids_of TOOLBAR: the command ids of its buttons on one line, the overflow left out
  awk -F'\t' -v bar="$1" -v more="$overflow" '$1 == bar && $2 != more { print $5 }' "$E2E_TMP/buttons" |
    paste -sd' '
}
middle_of() {  # middle_of ID: the client point in the middle of the button of command ID
  local box x y w h
  box=$(button_of "$1") || exit 1
  read -r x y w h <<<"$box"
  echo $((x + w / 2 - cx)) $((y + h / 2 - cy))
}
overflow_of() {  # overflow_of TOOLBAR: "x y w h" of its overflow button when it shows
  awk -F'\t' -v bar="$1" -v more="$overflow" '$1 == bar && $2 == more && $4 == "showing" { print $3 }' \
    "$E2E_TMP/buttons"
}
cursor_at() {  # cursor_at X Y: the X server's cursor image with the pointer at client (X, Y)
  xdotool mousemove --sync $(at "$1" "$2")
  sleep 0.3
  "$cursor_image"
}

overflow='More Buttons'  # the name of each toolbar's overflow button
main_names=$'Open\nSaveAs\nPlay\nReStart\nFaster\nSlower\n 100%\nSounds\nPrint\nSettings\nHelp'
tools_names=$'Select\nBarrier\nAll\nBarriers\nParticles\nImports\nSand\nOil\nWater\nSeed\nFire\nSalt\nLaser\nCloud\nVirus'
main_ids='507 508 509 510 511 512 513 514 515 506 534'
tools_ids='517 516 518 519 520 521 522 523 524 525 526 527 528 529 530'

# ---- a first start: every button of both toolbars shows, inside the 680 x 600 window
launch
read_buttons
[ "$(names_of 'Main toolbar')" = "$main_names" ] ||
  fail "the main toolbar's buttons read: $(names_of 'Main toolbar' | paste -sd,)"
[ "$(names_of 'Tools toolbar')" = "$tools_names" ] ||
  fail "the tools toolbar's buttons read: $(names_of 'Tools toolbar' | paste -sd,)"
[ "$(ids_of 'Main toolbar')" = "$main_ids" ] ||
  fail "the main toolbar's buttons send the commands $(ids_of 'Main toolbar')"
[ "$(ids_of 'Tools toolbar')" = "$tools_ids" ] ||
  fail "the tools toolbar's buttons send the commands $(ids_of 'Tools toolbar')"
pass "each button carries the id of the command it sends"
while IFS=$'\t' read -r bar name box showing _; do
  [ "$name" != - ] || fail "a button of the $bar has no name for a screen reader"
  if [ "$name" = "$overflow" ]; then
    [ "$showing" = hidden ] || fail "the $bar shows its overflow button at the first start"
    continue
  fi
  read -r x y w h <<<"$box"
  [ "$showing" = showing ] || fail "\"$name\" of the $bar is hidden at the first start"
  [ "$x" -ge "$cx" ] && [ $((x + w)) -le $((cx + cw)) ] && [ "$y" -ge "$cy" ] &&
    [ $((y + h)) -le $((cy + 180)) ] ||
    fail "\"$name\" of the $bar lies at $box, outside the toolbars' band of the client area"
done <"$E2E_TMP/buttons"
box=$(button_of 507)  # Open
read -r _ _ open_width _ <<<"$box"
pass "all 26 buttons show inside the first-start window, the scale button as \" 100%\""

# ---- the mode cursor ("CustomCursors" 1, Draw mode) shows over the playfield only
arrow=$(cursor_at $((cw - 4)) 20)  # the main toolbar's right end
select_button=$(middle_of 517)
settings_button=$(middle_of 506)
[ "$(cursor_at $select_button)" = "$arrow" ] ||
  fail "the tools toolbar has another cursor than the main one"
pen=$(cursor_at 300 400)
[ "$pen" != "$arrow" ] || fail "the playfield shows the toolbars' cursor in Draw mode"
box=$(button_of 506)  # Settings
read -r sx sy sw sh <<<"$box"
for place in "$((cw - 4)) 20 main toolbar's end" "$settings_button Settings button" \
  "$select_button Select button" "$((cw / 2)) 170 picture scroll bar" \
  "$((cw - 4)) 170 scroll bar's end" "300 400 playfield"; do
  read -r px py what <<<"$place"
  want=$arrow
  [ "$what" = playfield ] && want=$pen
  [ "$(cursor_at "$px" "$py")" = "$want" ] ||
    fail "over the $what the cursor is $(cursor_at "$px" "$py"), not $want"
done
pass "the draw cursor shows over the playfield, the default one over the toolbars and scroll bar"

# ---- a menu that closes leaves no hover frame behind
xdotool mousemove --sync $(at 300 400)
sleep 0.3
shot "$E2E_TMP/settings0.png" "$sx" "$sy" "$sw" "$sh"
xdotool mousemove --sync $((sx + sw - 4)) $((sy + sh / 2)) click 1  # the Settings arrow
sleep 0.6
xdotool mousemove --sync $(at 300 400)
sleep 0.3
xdotool key Escape
sleep 0.5
shot "$E2E_TMP/settings1.png" "$sx" "$sy" "$sw" "$sh"
[ "$(differing_pixels "$E2E_TMP/settings0.png" "$E2E_TMP/settings1.png")" -eq 0 ] ||
  fail "the Settings button keeps a frame after its menu closed (failure shot: the button)"
pass "the Settings button looks as before once its menu has closed"

keys_to "$window" ctrl+p  # pause: from here on only the mouse changes the world
sleep 0.3
close_game
barriers0=$(session_field 'barrier cells')
streams0=$(session_field streams)
live0=$(session_field 'live particles')

# ---- presses on toolbar gaps are not the pen's: drags and a spout double-click change nothing
launch
read_buttons
box=$(button_of 509)  # Play
read -r px _ pw _ <<<"$box"
box=$(button_of 510)  # ReStart
read -r rx _ _ _ <<<"$box"
separator_x=$(((px + pw + rx) / 2 - cx))  # the separator between the two
box=$(button_of 529)  # Cloud
read -r kx ky kw kh <<<"$box"
box=$(button_of 530)  # Virus
read -r tx _ tw _ <<<"$box"
tools_end=$((tx + tw - cx))
drag_from() {  # drag_from X Y: the left button from a client point down into the playfield
  xdotool mousemove --sync $(at "$1" "$2") mousedown 1
  local y
  for y in 150 200 250 300 350; do xdotool mousemove --sync $(at $((100 + y / 2)) "$y"); done
  xdotool mousemove --sync $(at 400 350)
  xdotool mouseup 1
  sleep 0.2
}
drag_from $((cw - 4)) 20   # the main toolbar's right end
drag_from "$separator_x" 20
drag_from 0 90            # the tools toolbar's left margin
xdotool mousemove --sync $((kx + kw / 2)) $((ky + kh / 2)) click 1  # "Cloud": Spout mode
sleep 0.3
xdotool mousemove --sync $(at $((cw - 4)) 20) click --repeat 2 --delay 80 1
sleep 0.3
# Nor is the window's own area right of the tools toolbar the pen's.
[ $((tools_end + 8)) -lt "$cw" ] || fail "the tools toolbar leaves none of the window's own area"
xdotool mousemove --sync $(at $((tools_end + 6)) 90) click --repeat 2 --delay 80 1
sleep 0.3
close_game
[ "$(session_field 'barrier cells')" -eq "$barriers0" ] ||
  fail "drags from toolbar gaps changed the barrier cells ($barriers0 -> $(session_field 'barrier cells'))"
[ "$(session_field 'live particles')" -eq "$live0" ] || fail "drags from toolbar gaps changed the grains"
[ "$(session_field streams)" -eq "$streams0" ] ||
  fail "double-clicks outside the playfield made $(($(session_field streams) - streams0)) streams"
pass "drags and double-clicks from toolbar gaps and beside the tools toolbar left the world as it was"

# ---- the toolbar font: 16 points, bold and italic widen the main toolbar's buttons only
set_option FontSize 16
set_option FontAttr 3
set_option ActionMode 801
set_option BSelection 516
launch
read_buttons
box=$(button_of 507)
read -r _ _ big_open _ <<<"$box"
[ "$big_open" -gt $((open_width + 10)) ] ||
  fail "\"Open\" is $big_open pixels wide in 16-point bold italic, $open_width in 10 points"
box=$(button_of 530)
read -r _ _ tw2 _ <<<"$box"
[ "$tw2" -eq "$tw" ] || fail "the tools toolbar's buttons changed with the toolbar font"
pass "the toolbar font reaches the main toolbar's buttons ($open_width -> $big_open pixels)"

# ---- a narrow window: what does not fit is reached through each toolbar's overflow
xdotool windowsize --sync "$window" 360 500
sleep 0.6
read_client
read_buttons
for bar in 'Main toolbar' 'Tools toolbar'; do
  box=$(overflow_of "$bar")
  [ -n "$box" ] || fail "the $bar shows no overflow button in a 360-pixel window"
  read -r x y w h <<<"$box"
  [ $((x + w)) -le $((cx + cw)) ] || fail "the $bar's overflow button lies outside the window"
done
while IFS=$'\t' read -r bar name box showing _; do
  [ "$showing" = showing ] || continue
  read -r x y w h <<<"$box"
  [ $((x + w)) -le $((cx + cw)) ] || fail "\"$name\" of the $bar shows cut off by the window's edge"
done <"$E2E_TMP/buttons"
read -r x y w h <<<"$(overflow_of 'Tools toolbar')"
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
sleep 0.6
xdotool key Up Return  # from no item up to the last one: "Virus"
sleep 0.3
close_game
grep -q '^SpoutType= 8$' "$folder/grainbox.ini" || fail "the overflow menu did not reach \"Virus\""
grep -q '^ActionMode= 802$' "$folder/grainbox.ini" || fail "the overflow menu's \"Virus\" set no Spout mode"
pass "a narrow window offers the hidden buttons in the overflow menus; \"Virus\" was chosen there"
