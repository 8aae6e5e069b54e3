#!/usr/bin/env bash
# The real program's cycles a second, counted by what the world shows: a tracer grain that falls
# one row a cycle down a shaft of its own (grainbox-frame-bench --write-session makes the pile and
# the shaft). The program is started twice on the same session, on a private Xvfb screen with
# openbox, with the window as large as the screen, the status caption on and the frame drawn, and
# closed EARLY and LATE seconds after its window shows; the session it saves at the close is
# rendered and the tracer's row read from the picture. The rows' difference over LATE - EARLY is
# the rate: what the load, the first paint and the close cost is the same in both runs.
#   tracer_run.sh GRAINBOX GRAINBOX_TOOL SESSION WxH PARALLEL [EARLY LATE]
# PARALLEL is "ParallelMotion" (0 or 1). Prints the two rows and the cycles a second.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")
session=$(realpath "$3")
size=$4
parallel=$5
early=${6:-3}
late=${7:-10}
# "TimerInterval", from the environment: INTERVAL (25).
interval=${INTERVAL:-25}
width=${size%x*}
height=${size#*x}

start_x "$size"
make_program_folder files

# The tracer's row in the session saved last: the white pixel of the rightmost column.
tracer_row() {
  "$tool" render "$folder/files/session.gam" --out "$E2E_TMP/shaft.png"
  convert "$E2E_TMP/shaft.png" -crop "1x${height}+$((width - 1))+0" +repage txt:- |
    awk -F'[,:]' '/#FFFFFF/ { print $2; exit }'
}

run_for() {
  cp "$session" "$folder/files/session.gam"
  cat >"$folder/grainbox.ini" <<INI
[All]
PlayGame= 1
PlaySounds= 0
ShowStatus= 1
GameSpeed= 1
TimerInterval= $interval
AutoSave= 1
Left= 0
Top= 0
Width= $width
Height= $height
[Grainbox]
ParallelMotion= $parallel
INI
  launch_program
  sleep "$1"
  title=$(xdotool getwindowname "$window")
  close_game
  row=$(tracer_row)
  [ -n "$row" ] || fail "no tracer in the saved session"
  echo "after $1 s: tracer on row $row; caption: $title" >&2
  echo "$row"
}

first=$(run_for "$early")
second=$(run_for "$late")
echo "tracer rows $first after ${early} s, $second after ${late} s:" \
  "$(awk -v a="$first" -v b="$second" -v t=$((late - early)) 'BEGIN { printf "%.1f", (b - a) / t }')" \
  "cycles a second"
