#!/usr/bin/env bash
# End to end: undo and redo of the real program under Xvfb with openbox, driven by real X input
# from xdotool. A stroke, a stamp and a selection erase are each made on a paused game, taken
# back with Ctrl+Y and made again with Ctrl+Shift+Y: the playfield on the screen is compared
# after each key, and the session saved after a last Ctrl+Y is compared cell for cell with the
# session before the edit (grainbox-tool render and info). F11 opens the "Keys" box.
#   undo_test.sh GRAINBOX GRAINBOX_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder images
convert -size 40x20 xc:'#ff00ff' "$folder/images/block.png"

# The playfield as the screen shows it, client rows 181 ... 560, columns 0 ... 639.
# The mouse is moved off the playfield first, without --sync, which would wait for a move that
# never comes when the mouse is already there.
playfield_shot() {
  xdotool mousemove $((cx + 660)) $((cy + 20))
  sleep 0.5
  shot "$1" "$cx" $((cy + 181)) 640 380
}
press() {  # a key to the main window, then time for a frame to be presented
  keys_to "$window" "$1"
  sleep 0.5
}
counts() {  # the session's fields that name what its cells hold
  "$tool" info "$folder/files/session.gam" |
    grep -E '^(capacity|width|height|barriers|streams|live particles|barrier cells|imported cells):'
}

# ---- a game to edit: grains fall for a while, then the game is paused (PlayGame is kept with
# the settings, so every later start is paused on this world)
launch_active
sleep 2
keys_to "$window" ctrl+p
sleep 0.3
close_game
cp "$folder/files/session.gam" "$E2E_TMP/start.gam"
"$tool" render "$E2E_TMP/start.gam" --out "$E2E_TMP/start.png"
counts >"$E2E_TMP/start.counts"
[ "$(session_field 'live particles')" -gt 100 ] || fail "too few grains fell to erase"

# undo_case NAME MODE EDIT: from the paused start, the edit in mouse mode MODE, then Ctrl+Y,
# Ctrl+Shift+Y and Ctrl+Y again, checked on the screen; the saved session must be the start.
undo_case() {
  local name=$1 mode=$2 edit=$3
  cp "$E2E_TMP/start.gam" "$folder/files/session.gam"
  set_option ActionMode "$mode"
  launch_active
  playfield_shot "$E2E_TMP/$name-0.png"
  "$edit"
  playfield_shot "$E2E_TMP/$name-1.png"
  [ "$(differing_pixels "$E2E_TMP/$name-0.png" "$E2E_TMP/$name-1.png")" -gt 100 ] ||
    fail "$name: the edit changed nothing on the screen"
  press ctrl+y
  playfield_shot "$E2E_TMP/$name-2.png"
  local left
  left=$(differing_pixels "$E2E_TMP/$name-0.png" "$E2E_TMP/$name-2.png")
  [ "$left" -eq 0 ] || fail "$name: $left pixels differ from before the edit after Ctrl+Y"
  press ctrl+shift+y
  playfield_shot "$E2E_TMP/$name-3.png"
  left=$(differing_pixels "$E2E_TMP/$name-1.png" "$E2E_TMP/$name-3.png")
  [ "$left" -eq 0 ] || fail "$name: $left pixels differ from after the edit after Ctrl+Shift+Y"
  press ctrl+y
  close_game
  "$tool" render "$folder/files/session.gam" --out "$E2E_TMP/$name-end.png"
  left=$(differing_pixels "$E2E_TMP/start.png" "$E2E_TMP/$name-end.png")
  [ "$left" -eq 0 ] || fail "$name: the saved game differs from the start in $left cells"
  counts >"$E2E_TMP/$name.counts"
  diff "$E2E_TMP/start.counts" "$E2E_TMP/$name.counts" >&2 ||
    fail "$name: the saved game holds other grains or cells than the start"
  pass "$name: undone, redone and undone again, the saved game is the start cell for cell"
}

stroke() {  # a barrier line along client row 400 from column 20 to 300, over fallen grains
  xdotool mousemove --sync $(at 19 400) mousedown 1
  local x
  for x in $(seq 20 20 300); do xdotool mousemove --sync $(at "$x" 400); done
  xdotool mouseup 1
}
stamp() {  # the 40 x 20 picture at 100 %, double-clicked at (300, 450)
  xdotool mousemove --sync $(at 300 450) click --repeat 2 --delay 80 1
}
erase_selection() {  # a Select drag over most of the playfield, then "Erase All"
  xdotool mousemove --sync $(at 1 181) mousedown 1
  xdotool mousemove --sync $(at 300 300)
  xdotool mousemove --sync $(at 600 540)
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
  xdotool key Down Down Return
}

undo_case stroke 801 stroke
sed -i "s|^ImageName=.*|ImageName=$folder/images/block.png|" "$folder/grainbox.ini"
set_option ImportSize 100
undo_case stamp 803 stamp
undo_case selection 804 erase_selection

# ---- F11: the "Keys" box names the undo and redo keys
launch_active
keys_to "$window" F11
box=$(wait_window '^Keys$' 10) || fail "F11 opened no Keys box"
keys_to "$box" Return
sleep 0.5
if wait_window '^Keys$' 1 >/dev/null; then fail "the Keys box did not close"; fi
close_game
pass "F11 opens the Keys box"

echo "undo_test: all checks passed"
