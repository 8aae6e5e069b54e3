#!/usr/bin/env bash
# End to end: the program on a screen that Qt scales by 2 (QT_SCALE_FACTOR=2), under Xvfb with
# openbox. The world is in the screen's logical pixels, each cell drawn 2 x 2.
#   scaled_test.sh GRAINBOX GRAINBOX_TOOL
# The first start's window (680 x 600 logical pixels stored at (400, 400), on a screen of
# 800 x 500 logical pixels) lies wholly on the screen; a drawn line lands on the cells under the
# pointer, read back from the saved session.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

screen_width=1600 screen_height=1000
start_x ${screen_width}x${screen_height}
make_program_folder

# on_screen: whether the main window's outer rectangle lies wholly on the screen.
on_screen() {
  local l t w h
  read -r l t w h <<<"$(outer_geometry "$window")"
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ $((l + w)) -le $screen_width ] &&
    [ $((t + h)) -le $screen_height ]
}
# wait_on_screen WHAT: the window manager settles the window within 5 s, or the test fails.
wait_on_screen() {
  for _ in $(seq 50); do
    on_screen && return 0
    sleep 0.1
  done
  fail "$1: the window is at $(outer_geometry "$window") (left top width height), partly off the" \
    "${screen_width} x ${screen_height} screen"
}

# ---- the first start: no settings file
launch_program QT_SCALE_FACTOR=2
sleep 1  # the frame's correction after the window manager's first frame
wait_on_screen "first start"
pass "the first start's window lies on the screen: $(outer_geometry "$window")"
close_game

# ---- an empty, paused playfield, and a line drawn along logical client row 300 (playfield row
# 120) from column 20 to column 120, in device pixels twice those
rm -f "$folder/files/session.gam"
set_option StartEmpty 1
set_option PlayGame 0
launch_program QT_SCALE_FACTOR=2
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 0.5
wait_on_screen "second start"
read -r cx cy <<<"$(client_origin "$window")"
at2() { echo $((cx + 2 * $1)) $((cy + 2 * $2)); }
xdotool mousemove --sync $(at2 19 300) mousedown 1
x=20
while [ $x -le 120 ]; do
  xdotool mousemove --sync $(at2 $x 300)
  [ $x -eq 20 ] && sleep 0.3  # the stroke starts at the first move the program sees
  x=$((x + 10))
done
xdotool mouseup 1
sleep 0.3
close_game

# 101 columns by PenWidth + 3 rows, all of them around playfield row 120 between columns 20
# and 120.
barriers=$(session_field 'barrier cells')
[ "$barriers" -eq $((101 * 13)) ] || fail "the line made $barriers barrier cells, not $((101 * 13))"
"$tool" render "$folder/files/session.gam" --out "$E2E_TMP/world.png"
convert "$E2E_TMP/world.png" -crop 101x31+20+105 +repage "$E2E_TMP/line.png"
[ "$(lit_pixels "$E2E_TMP/line.png")" -eq $((101 * 13)) ] ||
  fail "only $(lit_pixels "$E2E_TMP/line.png") of the line's cells lie under the pointer's path"
pass "the drawn line landed on the cells under the pointer"
