#!/usr/bin/env bash
# End to end: the picture toolbar and the stamp with hostile files in images/, under Xvfb with
# openbox and real X input.
#   pictures_test.sh GRAINBOX GRAINBOX_TOOL
# 100 decompression bombs (5000 x 5000 black PNGs of 73 KB), a link to /proc/kmsg and an SVG
# whose <image> names a pipe: the window still shows, stamping either hostile picture gives the
# "Import Image" message instead of waiting for ever, a plain picture still stamps, and each run
# ends on a close.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder images

convert -size 5000x5000 xc:black PNG24:"$E2E_TMP/bomb.png"
for i in $(seq -w 1 100); do cp "$E2E_TMP/bomb.png" "$folder/images/bomb$i.png"; done
ln -s /proc/kmsg "$folder/images/kmsg.png"
mkfifo "$E2E_TMP/pipe"
cat >"$folder/images/pipe.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
  <image href="$E2E_TMP/pipe" width="40" height="20"/>
</svg>
SVG
convert -size 40x20 xc:'#ff00ff' "$folder/images/block.png"
printf '[All]\nActionMode= 803\nImportSize= 100\nImageName=%s\n' "$folder/images/kmsg.png" \
  >"$folder/grainbox.ini"

launch() {  # the program, active, with cx and cy its client origin; prints the time it took
  local started=$EPOCHREALTIME
  launch_program
  echo "  the window showed $(awk -v a="$started" -v b="$EPOCHREALTIME" \
    'BEGIN { printf "%.2f", b - a }') s after the start, with $(ls "$folder/images" | wc -l) files in images/"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  sleep 0.5
  read -r cx cy <<<"$(client_origin "$window")"
}
stamp() { xdotool mousemove --sync $(at 300 400) click --repeat 2 --delay 80 1; }
image_name() { sed -i "s|^ImageName=.*|ImageName=$1|" "$folder/grainbox.ini"; }

for hostile in kmsg.png pipe.svg; do
  image_name "$folder/images/$hostile"
  launch
  stamp
  box=$(wait_window '^Import Image$' 15) || fail "stamping $hostile showed no message"
  keys_to "$box" Return
  close_game
  pass "stamping $hostile gives the \"Import Image\" message and the program closes"
done

image_name "$folder/images/block.png"
launch
stamp
sleep 0.3
close_game
[ "$(session_field 'imported cells')" -eq 800 ] ||
  fail "the stamp made $(session_field 'imported cells') imported cells, not 800"
pass "a plain picture among the bombs stamps its 40 x 20 cells"

echo "pictures_test: all checks passed"
