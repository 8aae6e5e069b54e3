#!/usr/bin/env bash
# End to end: the picture the program keeps and the stop that never waits for the game.
#   frame_test.sh GRAINBOX GRAINBOX_TOOL
# With a window lower than the playfield, the zoom near the window's bottom edge and a copied
# selection that reaches past it show the playfield's own pixels there (compared with the saved
# session's picture from grainbox-tool render), not black; and with "GameSpeed" 2147483647 a
# SIGTERM still ends the program at once with a valid session.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder files

# A world laid out for a screen-sized window (its lowest barrier near row 412) and run for a
# while, shown paused in a window 500 high, so that rows from about 290 down are outside it.
"$tool" new --grid 1280x1024 --client 1280x1024 --out "$E2E_TMP/new.gam" >/dev/null
"$tool" run "$E2E_TMP/new.gam" --cycles 3400 --client 1280x1024 \
  --out "$folder/files/session.gam" >/dev/null
cat >"$folder/grainbox.ini" <<'EOF'
[All]
PlayGame= 0
Left= 0
Top= 0
Width= 680
Height= 500
ActionMode= 804
EOF
launch_program
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
wait_outer_geometry "$window" "0 0 680 500" >/dev/null || true
sleep 0.5
read -r cx cy <<<"$(client_origin "$window")"
client_height=$(xwininfo -id "$window" | awk '/^ *Height:/ { print $2 }')
shown_rows=$((client_height - 180))
[ "$shown_rows" -lt 400 ] || fail "the window shows $shown_rows playfield rows, too many"
at() { echo $((cx + $1)) $((cy + $2)); }  # a client point on the screen

# ---- zoom at a point 4 rows above the window's bottom edge: half of its square lies below
px=512
py=$((client_height - 4))
xdotool mousemove --sync $(at "$px" "$py") click 3
sleep 0.7
# The menu opens with its top-left corner at the point: its first item is "Zoom at Cursor".
xdotool mousemove --sync $(at $((px + 40)) $((py + 10))) click 1
zoom=$(wait_window '^Zoom$' 10) || fail "no zoom window"
sleep 0.5
read -r zx zy <<<"$(client_origin "$zoom")"
shot "$E2E_TMP/zoom.png" "$zx" "$zy" 400 400
wmctrl -i -c "$zoom"

# ---- Select from inside the window to 160 rows below its bottom edge, then "Copy"
x1=480 y1=300 x2=559 y2=$((client_height + 160))
xdotool mousemove --sync $(at "$x1" "$y1") mousedown 1
xdotool mousemove --sync $(at 520 $(((y1 + y2) / 2)))
xdotool mousemove --sync $(at "$x2" "$y2")
sleep 0.2
xdotool mouseup 1
sleep 0.5
for _ in $(seq 6); do xdotool key Down; done  # to "Copy"
xdotool key Return
sleep 0.5
xclip -selection clipboard -o -t image/png >"$E2E_TMP/copy.png" 2>/dev/null ||
  fail "nothing on the clipboard after Copy"

# Paused all along, so the saved session is the world that was shown.
wmctrl -i -c "$window"
wait_exit "$program_pid" 20 || fail "the program did not end after the close"
"$tool" render "$folder/files/session.gam" --out "$E2E_TMP/world.png"

# The copy: the playfield's cells from (x1, y1 - 180) to (x2, y2 - 180), pixel for pixel.
w=$((x2 - x1 + 1)) h=$((y2 - y1 + 1))
convert "$E2E_TMP/world.png" -crop "${w}x${h}+${x1}+$((y1 - 180))" +repage "$E2E_TMP/expected_copy.png"
[ "$(identify -format '%wx%h' "$E2E_TMP/copy.png")" = "${w}x${h}" ] ||
  fail "the copy is $(identify -format '%wx%h' "$E2E_TMP/copy.png"), not ${w}x${h}"
convert "$E2E_TMP/expected_copy.png" -crop "${w}x160+0+$((h - 160))" +repage "$E2E_TMP/below.png"
[ "$(lit_pixels "$E2E_TMP/below.png")" -gt 100 ] || fail "the world holds nothing below the window"
[ "$(differing_pixels "$E2E_TMP/copy.png" "$E2E_TMP/expected_copy.png")" -eq 0 ] ||
  fail "the copy differs from the world in $(differing_pixels "$E2E_TMP/copy.png" "$E2E_TMP/expected_copy.png") pixels"
pass "a copy reaching 160 rows below the window holds the world's pixels"

# The zoom: the 101 x 101 cells around the point, each shown about four times as large.
convert "$E2E_TMP/world.png" -crop "101x101+$((px - 50))+$((py - 230))" +repage \
  -sample '401x401!' -crop 400x400+0+0 +repage "$E2E_TMP/expected_zoom.png"
convert "$E2E_TMP/expected_zoom.png" -crop 400x200+0+200 +repage "$E2E_TMP/zoom_below.png"
[ "$(lit_pixels "$E2E_TMP/zoom_below.png")" -gt 100 ] ||
  fail "the zoom's lower half holds nothing in the world"
# Both stretch by nearest neighbour, sampling each target pixel's centre.
zoom_differing=$(differing_pixels "$E2E_TMP/zoom.png" "$E2E_TMP/expected_zoom.png")
[ "$zoom_differing" -eq 0 ] ||
  fail "the zoom differs from the world in $zoom_differing of 160000 pixels"
pass "a zoom at the window's bottom edge shows the world below it"

# ---- "GameSpeed" 2147483647: a tick never ends by itself, and SIGTERM still ends the program
sed -i 's/^PlayGame=.*/PlayGame= 1/; s/^GameSpeed=.*/GameSpeed= 2147483647/' "$folder/grainbox.ini"
grep -q '^GameSpeed= 2147483647$' "$folder/grainbox.ini" || fail "could not set GameSpeed"
cp "$folder/files/session.gam" "$E2E_TMP/paused.gam"
launch_program
sleep 2
started=$(date +%s%N)
kill -TERM "$program_pid"
wait_exit "$program_pid" 10 || fail "the program did not end on SIGTERM at GameSpeed 2147483647"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$elapsed_ms" -le 1000 ] || fail "SIGTERM took $elapsed_ms ms to end the program"
[ "$(session_field valid)" = yes ] || fail "the session saved on SIGTERM is not valid"
! cmp -s "$folder/files/session.gam" "$E2E_TMP/paused.gam" ||
  fail "the session shows no cycles run before SIGTERM"
pass "SIGTERM at GameSpeed 2147483647 ended the program in $elapsed_ms ms with a valid session"
echo "frame_test: all checks passed"
