#!/usr/bin/env bash
# End to end: clips.   clip_test.sh GRAINBOX GRAINBOX_CLIP_PROBE
# On a 1920 x 1400 screen, the window as large as the screen, over a new default game and over an
# aged pile of 998,400 mixing grains, each with a tracer grain falling (a row a cycle): F9 twice
# records a clip whose frame count the caption tells and whose frames are the whole playfield; the
# tracer's fall, seen on the screen before and in the clip's frames during, gives the game's rate
# without and with the recording. Then a clip into a read-only screenshots folder, and one into a full one: each is
# told, and neither leaves a file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
probe=$(realpath "$2")

width=1920
height=1400
floor_row=1179  # the pile's barrier floor; the pile's top row is 659, where the tracer lands at 658
tracer_column=960

start_x "${width}x${height}"
make_program_folder files
cat >"$folder/grainbox.ini" <<INI
[All]
PlayGame= 1
PlaySounds= 0
Left= 0
Top= 0
Width= $width
Height= $height
INI

title() { xdotool getwindowname "$window"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The tracer's playfield row as the screen shows it, and the time of the look: "row ms".
tracer_on_screen() {
  local before after y
  before=$(now_ms)
  import -window root -crop "1x${height}+$((cx + tracer_column))+0" +repage "$E2E_TMP/column.png"
  after=$(now_ms)
  y=$(convert "$E2E_TMP/column.png" txt:- | awk -F'[,:]' '/#FF00FF/ { print $2; exit }')
  [ -n "$y" ] || fail "the tracer does not show"
  echo "$((y - cy - PlayfieldTop)) $(((before + after) / 2))"
}
PlayfieldTop=180

# Waits up to 20 s for the caption to match PATTERN (grep -E); prints it.
wait_caption() {
  local text
  for _ in $(seq 200); do
    text=$(title)
    if grep -Eq "$1" <<<"$text"; then
      echo "$text"
      return 0
    fi
    sleep 0.1
  done
  fail "the caption never matched '$1': $text"
}

# record_clip NAME LANDING_ROW: F9 twice over the game of the session file, with the tracer
# falling until it reaches LANDING_ROW; checks the clip and prints the rates.
record_clip() {
  local name=$1 landing=$2
  launch_active
  sleep 1
  read -r row1 ms1 <<<"$(tracer_on_screen)"
  sleep 3
  read -r row2 ms2 <<<"$(tracer_on_screen)"
  [ "$row2" -gt "$row1" ] || fail "$name: the tracer did not fall: row $row1, then $row2"

  keys_to "$window" F9
  wait_caption 'Recording a clip \(F9 ends it\)' >/dev/null
  sleep 4
  keys_to "$window" F9
  caption=$(wait_caption 'Clip saved as ')
  grep -q 'Recording a clip' <<<"$caption" && fail "the caption still says it records: $caption"
  path=$(sed -n 's/.*Clip saved as \(.*\.webp\) (.*/\1/p' <<<"$caption")
  told_frames=$(sed -n 's/.*\.webp (\([0-9]*\) frames, .*/\1/p' <<<"$caption")
  dropped=$(sed -n 's/.*; \([0-9]*\) frames\? w[a-z]* dropped.*/\1/p' <<<"$caption")
  dropped=${dropped:-0}
  [[ $path == "$folder/screenshots/"grainbox-* ]] || fail "the clip is not in screenshots/: $caption"
  [[ $(basename "$path") =~ ^grainbox-[0-9]{4}(-[0-9]{2}){5}(-[0-9]+)?\.webp$ ]] ||
    fail "the clip is named $(basename "$path")"
  [ -f "$path" ] || fail "no file $path"

  info=$("$probe" clip "$path")
  field() { awk -F': ' -v key="$1" '$1 == key { print $2 }' <<<"$info"; }
  [ "$(field frames)" = "$told_frames" ] ||
    fail "the caption tells $told_frames frames, the file holds $(field frames)"
  [ "$(field frames)" -ge 20 ] || fail "a clip of 4 s holds only $(field frames) frames"
  [ "$(field size)" = "${width}x${height}" ] || fail "the frames are $(field size), not the playfield"
  first=$(field tracer_first)
  last=$(field tracer_last)
  length=$(field length_ms)
  [ "$first" -ge 0 ] && [ "$last" -gt "$first" ] || fail "the tracer in the clip: $first, then $last"
  [ "$last" -lt "$landing" ] || fail "the tracer landed before the clip ended: no rate to read"

  # Rates in cycles a second, as thousandths: the tracer's rows over the time they took.
  local base_rate clip_rate ratio
  base_rate=$(((row2 - row1) * 1000000 / (ms2 - ms1)))
  clip_rate=$(((last - first) * 1000000 / length))
  ratio=$((clip_rate * 100 / base_rate))
  echo "$name: $((base_rate / 1000)).$((base_rate % 1000 / 100)) cycles/s before the clip" \
    "($((row2 - row1)) rows in $((ms2 - ms1)) ms)," \
    "$((clip_rate / 1000)).$((clip_rate % 1000 / 100)) while recording" \
    "($((last - first)) rows in $length ms): ${ratio} %; $(field frames) frames, $dropped dropped"
  # Every frame but the first shows at least one cycle more than the one before.
  [ $(($(field frames) - 1)) -le $((last - first)) ] ||
    fail "$(field frames) frames in $((last - first)) cycles"
  # The target is 90 %; on a shared machine the check only catches a recording that stalls the
  # game.
  [ "$ratio" -ge 50 ] || fail "$name: the game ran at ${ratio} % of its rate while recording"
  pass "$name, F9 twice: $(basename "$path"), $(field frames) frames of ${width}x${height}" \
    "in $length ms"
  close_game
}

# A new default game (the tracer falls at the middle, between the spouts, to the window's bottom),
# then the pile (the tracer lands on it at row 658).
"$probe" fresh "$folder/files/session.gam" $width $height
record_clip "new game" 1190
rm -f "$folder/screenshots/"*
"$probe" pile "$folder/files/session.gam" $width $height $floor_row
record_clip "aged pile" 658
[ "$(ls "$folder/screenshots" | wc -l)" = 1 ] ||
  fail "screenshots/ holds $(ls "$folder/screenshots" | paste -sd' ')"

# ---- a read-only screenshots folder: a read-only bind mount as root, the permission bits otherwise
before=$(ls "$folder/screenshots")
made_readonly=""
if mount --bind "$folder/screenshots" "$folder/screenshots" 2>/dev/null; then
  E2E_MOUNTS+=("$folder/screenshots")
  mount -o remount,bind,ro "$folder/screenshots" 2>/dev/null && made_readonly=mount
else
  chmod a-w "$folder/screenshots" && made_readonly=chmod
fi
if [ -n "$made_readonly" ] && ! touch "$folder/screenshots/probe" 2>/dev/null; then
  launch_active
  keys_to "$window" F9
  caption=$(wait_caption 'Clip not started: ')
  grep -Eq "$folder/screenshots.*(Read-only file system|Permission denied)" <<<"$caption" ||
    fail "the reason is not told: $caption"
  grep -q 'Recording a clip' <<<"$caption" && fail "the caption says it records: $caption"
  [ "$(ls "$folder/screenshots")" = "$before" ] || fail "screenshots/ changed"
  pass "a read-only screenshots folder ($made_readonly): '$caption', and no file"
  close_game
else
  echo "skip: screenshots/ cannot be made read-only for this user"
fi
[ "$made_readonly" = mount ] && umount -l "$folder/screenshots" && E2E_MOUNTS=()
[ "$made_readonly" = chmod ] && chmod u+w "$folder/screenshots"

# ---- a full disk under the screenshots folder: a small tmpfs, where this user may mount one
disk=$folder/screenshots
if mount -t tmpfs -o size=3m tmpfs "$disk" 2>/dev/null; then
  E2E_MOUNTS+=("$disk")
  launch_active
  keys_to "$window" F9
  wait_caption 'Recording a clip' >/dev/null
  # The first segment of 64 frames of the mixing pile needs far more than 3 MB: the clip ends
  # by itself.
  caption=$(wait_caption 'Clip not saved: ')
  grep -q "$disk: No space left on device" <<<"$caption" || fail "the reason is not told: $caption"
  grep -q 'Recording a clip' <<<"$caption" && fail "the caption still says it records: $caption"
  [ -z "$(ls -A "$disk")" ] || fail "the full disk holds $(ls -A "$disk" | paste -sd' ')"
  grep -q "grainbox: Clip not saved: $disk: No space left on device" "$E2E_TMP/program.log" ||
    fail "the terminal was not told: $(cat "$E2E_TMP/program.log")"
  pass "a full disk: '$caption', and nothing left in screenshots/"
  close_game
else
  echo "skip: a tmpfs cannot be mounted here, so the full disk is not tried"
fi
echo "clip_test: all checks passed"
