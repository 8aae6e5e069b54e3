#!/usr/bin/env bash
# End to end: presses outside the playfield never draw. The real program under Xvfb with openbox,
# driven by real X input from xdotool, the toolbars' buttons found over AT-SPI, the world read
# back from the saved session.
#   press_outside_test.sh GRAINBOX GRAINBOX_TOOL
# At the first-start size and at the screen's size: a left drag and a middle-button drag that
# start past the tools toolbar's last button or past the picture toolbar's last button and go on
# down into the playfield add no barrier cell; the same drags from the playfield do.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
E2E_ACCESSIBILITY=1
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
start_accessibility
make_program_folder images
convert -size 20x20 xc:'#ff00ff' "$folder/images/block.png"

# drag BUTTON X Y: the button down at a client point, moves down into the playfield, and up there.
drag() {
  xdotool mousemove --sync $(at "$2" "$3") mousedown "$1"
  sleep 0.2
  local y
  for y in 200 260 320 380 440; do
    xdotool mousemove --sync $(at $((100 + y / 2)) "$y")
    sleep 0.05
  done
  xdotool mousemove --sync $(at 420 440)
  sleep 0.1
  xdotool mouseup "$1"
  sleep 0.3
}

# launch_placed: launch_active, then waits for the window manager to put the window where the
# settings place it ($placement, "left top width height" of the frame) before reading cx and cy.
launch_placed() {
  launch_active
  wait_outer_geometry "$window" "$placement" >/dev/null || fail "the window is not at $placement"
  read -r cx cy <<<"$(client_origin "$window")"
}

# outside_then_inside WHAT: the drags from outside the playfield in one run, then the same drags
# from the playfield in the next; each run's barrier cells read from the session it leaves.
outside_then_inside() {
  local what=$1 before after box x y w h tools_end pictures_end client_width
  close_game
  before=$(session_field 'barrier cells')

  launch_placed
  read_buttons
  box=$(button_of 530)  # Virus, the tools toolbar's last button
  read -r x y w h <<<"$box"
  tools_end=$((x + w - cx))
  # The picture buttons lie 31 pixels apart from the client's left edge, in rows 120 ... 159.
  pictures_end=31
  client_width=$(xwininfo -id "$window" | awk '/^ *Width:/ { print $2 }')
  [ $((tools_end + 12)) -lt "$client_width" ] || fail "$what: nothing lies past the tools toolbar"
  drag 1 $((tools_end + 10)) 90
  drag 2 $((tools_end + 10)) 90
  drag 1 $((pictures_end + 10)) 140
  drag 2 $((pictures_end + 10)) 140
  close_game
  after=$(session_field 'barrier cells')
  [ "$after" -eq "$before" ] ||
    fail "$what: drags from outside the playfield changed the barrier cells ($before -> $after)"

  launch_placed
  drag 1 100 200
  drag 2 60 300
  close_game
  [ "$(session_field 'barrier cells')" -gt "$after" ] || fail "$what: drags on the playfield drew nothing"
  pass "$what: drags from past the tools and picture buttons drew nothing, from the playfield they drew"
}

# ---- the first-start size, paused from the start so that only the mouse changes the world
placement="400 400 680 600"
launch_placed
keys_to "$window" ctrl+p
sleep 0.3
outside_then_inside "first-start size"

# ---- the screen's size, on a fresh world (the drags of before would land on their own barriers)
rm "$folder/files/session.gam"
set_option Left 0
set_option Top 0
set_option Width 1280
set_option Height 1024
placement="0 0 1280 1024"
launch_placed
outside_then_inside "screen size"

echo "press_outside_test: all checks passed"
