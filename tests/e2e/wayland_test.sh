#!/usr/bin/env bash
# End to end: the program on Qt's Wayland platform, under weston's headless compositor.
#   wayland_test.sh GRAINBOX GRAINBOX_TOOL
# The playfield in the compositor's picture is the world's own pixels (grainbox-tool render of
# the session saved at the stop), not a hole; and the stop keeps the stored Left and Top, since a
# Wayland window has no place of its own to store. Headless weston has no input: the program is
# stopped by SIGTERM, which saves as a close does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
source "$here/wayland_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

need_wayland_tools
# A background colour that nothing of the program shows.
start_weston 1280x1024 0xff2080a0
make_program_folder files

# A world as large as the output, run for a while, shown paused: what the window shows is then
# what the stop saves.
"$tool" new --grid 1280x1024 --client 680x600 --out "$E2E_TMP/new.gam" >/dev/null
"$tool" run "$E2E_TMP/new.gam" --cycles 400 --client 680x600 \
  --out "$folder/files/session.gam" >/dev/null
cat >"$folder/grainbox.ini" <<'EOF'
[All]
PlayGame= 0
Left= 123
Top= 45
Width= 680
Height= 600
EOF

# Without the window decoration that Qt draws itself, what covers the background is exactly the
# client area, which finds the playfield in the picture.
(cd "$folder" && exec env QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1 \
  ./grainbox >>"$E2E_TMP/program.log" 2>&1) &
program_pid=$!
E2E_PIDS+=($program_pid)

box=""
for _ in $(seq 60); do
  wayland_shot "$E2E_TMP/screen.png"
  box=$(covered_box "$E2E_TMP/screen.png")
  [ "$box" != "" ] && [ "${box#* * }" = "680 600" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$E2E_TMP/program.log")"
  sleep 0.5
done
read -r wx wy ww wh <<<"$box"
[ "$ww $wh" = "680 600" ] || fail "no 680 x 600 window on the compositor's output (covered: $box)"
pass "the window shows, 680 x 600, at ($wx, $wy) where the compositor put it"

# ---- the playfield: the client area's part below the 180 rows of toolbars
rows=$((wh - 180))
sleep 1  # a frame or two after the first
wayland_shot "$E2E_TMP/screen.png"
convert "$E2E_TMP/screen.png" -crop "${ww}x${rows}+${wx}+$((wy + 180))" +repage \
  "$E2E_TMP/shown.png"

kill -TERM "$program_pid"
wait_exit "$program_pid" 20 || fail "the program did not end after SIGTERM"
"$tool" render "$folder/files/session.gam" --out "$E2E_TMP/world.png"
convert "$E2E_TMP/world.png" -crop "${ww}x${rows}+0+0" +repage "$E2E_TMP/expected.png"
[ "$(lit_pixels "$E2E_TMP/expected.png")" -gt 1000 ] || fail "the saved world shows too little"
differ=$(differing_pixels "$E2E_TMP/shown.png" "$E2E_TMP/expected.png")
if [ "$differ" -ne 0 ]; then
  cp "$E2E_TMP/screen.png" /tmp/grainbox-e2e-wayland-screen.png
  fail "the playfield differs from the saved world in $differ of $((ww * rows)) pixels" \
    "(the compositor's picture kept in /tmp/grainbox-e2e-wayland-screen.png)"
fi
pass "the playfield shows the world's pixels"

# ---- the settings: the stored place as it was, the size as the window had it
value() { sed -n "s/^$1= *//p" "$folder/grainbox.ini"; }
[ "$(value Left) $(value Top)" = "123 45" ] ||
  fail "Left and Top after the stop are $(value Left) and $(value Top), not 123 and 45"
[ "$(value Width) $(value Height)" = "680 600" ] ||
  fail "Width and Height after the stop are $(value Width) and $(value Height), not 680 and 600"
pass "the stop kept Left and Top, and stored the size"

# ---- again with the decoration that Qt draws around the window: its frame's corner is then its
# margins (a few pixels left of and above the client area), which must not become the place
(cd "$folder" && exec env QT_QPA_PLATFORM=wayland ./grainbox >>"$E2E_TMP/program.log" 2>&1) &
program_pid=$!
E2E_PIDS+=($program_pid)
box=""
for _ in $(seq 60); do
  wayland_shot "$E2E_TMP/screen.png"
  box=$(covered_box "$E2E_TMP/screen.png")
  [ "$box" != "" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$E2E_TMP/program.log")"
  sleep 0.5
done
[ -n "$box" ] || fail "no decorated window on the compositor's output"
sleep 1  # the size's correction for the frame
kill -TERM "$program_pid"
wait_exit "$program_pid" 20 || fail "the program did not end after SIGTERM"
[ "$(value Left) $(value Top)" = "123 45" ] ||
  fail "with the decoration, Left and Top became $(value Left) and $(value Top), not 123 and 45"
[ "$(value Width) $(value Height)" = "680 600" ] ||
  fail "with the decoration, the size became $(value Width) x $(value Height), not 680 x 600"
pass "with the decoration too, the stop kept Left and Top and the outer size"
