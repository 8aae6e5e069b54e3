#!/usr/bin/env bash
# End to end: F8 turns the motion step in bands on every core on and off. With the status caption
# shown, the caption tells of it after its statistics; the setting is written at exit and read at
# the next start, which shows it again; grains go on falling meanwhile.
#   parallel_test.sh GRAINBOX GRAINBOX_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder files
cat >"$folder/grainbox.ini" <<'INI'
[All]
PlaySounds= 0
ShowStatus= 1
Left= 0
Top= 0
Width= 1000
Height= 800
INI

statistics='Cycle/Interval'
parallel='Cycle/Interval    Parallel Motion$'
title() { xdotool getwindowname "$window"; }
# Waits (at most 20 s) until the main window's title matches the pattern, or fails.
wait_title() {
  local deadline=$((SECONDS + 20))
  until title | grep -Eq "$1"; do
    [ $SECONDS -lt $deadline ] || fail "$2: the caption is \"$(title)\""
    sleep 0.1
  done
}
parallel_setting() { sed -n 's/^ParallelMotion= *//p' "$folder/grainbox.ini"; }

launch_active
wait_title "$statistics\$" "the statistics before F8"
keys_to "$window" F8
wait_title "$parallel" "after F8"
pass "F8 adds the parallel motion to the caption"
sleep 2
close_game
[ "$(parallel_setting)" = 1 ] || fail "ParallelMotion not written as 1: $(cat "$folder/grainbox.ini")"
falling=$(session_field 'live particles')
[ "$falling" -gt 100 ] || fail "only $falling grains under the parallel motion"

launch_active
wait_title "$parallel" "after a restart of the program"
pass "the setting survives a restart"
keys_to "$window" F8
wait_title "$statistics\$" "after F8 again"
close_game
[ "$(parallel_setting)" = 0 ] || fail "ParallelMotion not written as 0"
pass "F8 again takes it off"
