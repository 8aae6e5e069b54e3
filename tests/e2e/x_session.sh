# Shared by the end-to-end tests: a private X server with a window manager, and helpers to find,
# drive and look at the program's windows. Source it; it cleans up on exit.

set -euo pipefail

# A script that clicks the program's buttons sets E2E_ACCESSIBILITY=1 before it sources this file:
# it then runs again inside a session bus of its own, which the accessibility bus of
# start_accessibility joins. The bus daemon's note that it may not raise its file limit is no
# concern of the tests'.
if [ -n "${E2E_ACCESSIBILITY:-}" ] && [ -z "${E2E_SESSION_BUS:-}" ]; then
  export E2E_SESSION_BUS=1
  exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2)
fi

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_TMP=$(mktemp -d)
E2E_PIDS=()
# What a test mounts below the scratch folder: released at the exit, once the processes are gone.
E2E_MOUNTS=()

e2e_cleanup() {
  local pid path
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  sleep 0.2
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  done
  for path in "${E2E_MOUNTS[@]:-}"; do
    [ -n "$path" ] && umount -l "$path" 2>/dev/null || true
  done
  # A test may have taken write permission away from a folder of its own.
  chmod -R u+w "$E2E_TMP" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$E2E_TMP/failure.png" 2>/dev/null &&
      cp "$E2E_TMP/failure.png" "${E2E_FAILURE_SHOT:-/tmp/grainbox-e2e-failure.png}" &&
      echo "  screen kept in ${E2E_FAILURE_SHOT:-/tmp/grainbox-e2e-failure.png}" >&2
  fi
  exit 1
}

pass() { echo "ok: $*"; }

# Starts Xvfb on a free display (screen WIDTHxHEIGHT) and openbox on it.
start_x() {
  local size=${1:-1280x1024}
  Xvfb -displayfd 4 -screen 0 "${size}x24" -nolisten tcp 4>"$E2E_TMP/display" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  local tries=0
  while [ ! -s "$E2E_TMP/display" ]; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "openbox did not start"
    sleep 0.1
  done
}

# Waits for a visible window whose name matches the regular expression, other than the window
# with id PASSED_OVER when one is given; prints its id: wait_window PATTERN [TIMEOUT [PASSED_OVER]]
wait_window() {
  local pattern=$1 timeout=${2:-20} passed_over=${3:-none} id
  local deadline=$((SECONDS + timeout))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | grep -vx -- "$passed_over" |
      head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits until process PID has ended (at most TIMEOUT seconds).
wait_exit() {
  local pid=$1 timeout=${2:-20}
  local deadline=$((SECONDS + timeout))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
  wait "$pid" 2>/dev/null || true
  return 0
}

# The outer rectangle of a window as the window manager frames it: "left top width height".
outer_geometry() {
  local id=$1 info extents
  info=$(xwininfo -id "$id")
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  local x y w h l r t b
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  h=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
  read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Waits up to 5 s for the window manager to settle a window's outer rectangle at WANTED ("left
# top width height"); prints the rectangle last seen and fails when it never was WANTED.
wait_outer_geometry() {
  local id=$1 wanted=$2 geometry=""
  for _ in $(seq 50); do
    geometry=$(outer_geometry "$id")
    [ "$geometry" = "$wanted" ] && break
    sleep 0.1
  done
  echo "$geometry"
  [ "$geometry" = "$wanted" ]
}

# The client area's top-left corner on the screen: "x y".
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    END { print x, y }'
}

# A screenshot of a rectangle of the screen into FILE: shot FILE X Y WIDTH HEIGHT
shot() {
  import -window root -crop "${4}x${5}+${2}+${3}" +repage "$1"
}

# How many pixels of a PNG are not black.
lit_pixels() {
  convert "$1" -threshold 0 -format '%[fx:mean*w*h]' info: | awk '{ printf "%d\n", $1 + 0.5 }'
}

# How many pixels two PNG files of one size differ in. compare's status 1 only says that they
# differ, which must not end a script that sets -e and pipefail.
differing_pixels() {
  { compare -metric AE "$1" "$2" null: 2>&1 || [ $? -eq 1 ]; } | awk '{ printf "%d\n", $1 }'
}

# Sends keys to a window after giving it the focus.
keys_to() {
  local id=$1
  shift
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers "$@"
}

# A fresh program folder: sets folder to $E2E_TMP/game, makes it with the given subfolders, and
# puts a copy of the program under test ($program) into it as ./grainbox.
make_program_folder() {
  folder=$E2E_TMP/game
  mkdir -p "$folder"
  local sub
  for sub in "$@"; do mkdir -p "$folder/$sub"; done
  cp "$program" "$folder/grainbox"
}

# Sets KEY to VALUE in the settings file of $folder, which must hold the key already.
set_option() {
  sed -i "s|^$1=.*|$1= $2|" "$folder/grainbox.ini"
  grep -q "^$1= $2\$" "$folder/grainbox.ini" || fail "could not set $1"
}

# The program's version as src/app/version.h writes it, "5.2".
program_version() {
  sed -n 's/.*kVersionNumber\[\] = "\([0-9.]*\)";.*/\1/p' "$E2E_DIR/../../src/app/version.h"
}

# title_pattern [VERSION]: the main window's title, "Grainbox v" and the version (the
# program's, or VERSION), as a pattern for wait_window.
title_pattern() {
  local version=${1:-$(program_version)}
  echo "^Grainbox v${version//./\\.}( |\$)"
}

# Starts ./grainbox in the program folder $folder, with any VAR=value arguments in its
# environment, and waits for its main window: sets program_pid and window.
launch_program() {
  (cd "$folder" && exec env "$@" ./grainbox >>"$E2E_TMP/program.log" 2>&1) &
  program_pid=$!
  E2E_PIDS+=($program_pid)
  window=$(wait_window "$(title_pattern)" 30) || fail "no main window"
}

# launch_active [VAR=value ...]: launch_program, then gives the main window the focus; sets cx and
# cy to its client area's top-left corner on the screen.
launch_active() {
  launch_program "$@"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  sleep 0.5
  read -r cx cy <<<"$(client_origin "$window")"
}

# A client point of the window launch_active started, on the screen: at X Y
at() { echo $((cx + $1)) $((cy + $2)); }

# Closes the main window as a user would and waits for the program to end.
close_game() {
  wmctrl -i -c "$window"
  wait_exit "$program_pid" 20 || fail "the program did not end after the close"
}

# Presses F1 in $window and prints the address that the desktop's opener got: the test puts a
# recording xdg-open first on the program's PATH, which appends each address to $E2E_TMP/opened.
opened_after_f1() {
  : >"$E2E_TMP/opened"
  keys_to "$window" F1
  for _ in $(seq 100); do
    [ -s "$E2E_TMP/opened" ] && break
    sleep 0.1
  done
  [ -s "$E2E_TMP/opened" ] || fail "F1 started no opener"
  cat "$E2E_TMP/opened"
}

# A field of `grainbox-tool info` (the tool at $tool) of the session file below $folder.
session_field() {
  "$tool" info "$folder/files/session.gam" | awk -F': ' -v key="$1" '$1 == key { print $2 }'
}

# ---- The buttons over AT-SPI (a script that sets E2E_ACCESSIBILITY=1)

# Starts the accessibility bus on the display of start_x; programs started from here on show
# their widgets on it.
start_accessibility() {
  [ -n "${E2E_SESSION_BUS:-}" ] || fail "start_accessibility needs E2E_ACCESSIBILITY=1"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
  E2E_PIDS+=($!)
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  sleep 0.5
}

# The toolbars' buttons as a screen reader sees them, into $E2E_TMP/buttons, one a line: the
# toolbar's name, the button's name, "x y width height" on the screen, showing or hidden, and
# the command id the button sends (toolbar_buttons.py).
read_buttons() {
  /usr/bin/python3 "$E2E_DIR/toolbar_buttons.py" Grainbox >"$E2E_TMP/buttons" ||
    fail "the buttons could not be read over AT-SPI"
}

# window_texts WINDOW: the labels' texts of the program's showing window named WINDOW (a box's
# caption), one a line (window_texts.py).
window_texts() {
  /usr/bin/python3 "$E2E_DIR/window_texts.py" Grainbox "$1" ||
    fail "the texts of the window '$1' could not be read over AT-SPI"
}

# button_of ID: "x y width height" on the screen of the button that sends command ID, as
# read_buttons last saw it; fails when no such button shows (call it as box=$(button_of ID), so
# that the failure ends the script).
button_of() {
  local box
  box=$(awk -F'\t' -v id="$1" '$5 == id && $4 == "showing" { print $3; exit }' "$E2E_TMP/buttons")
  [ -n "$box" ] || fail "no button of command $1 shows: $(cut -f2,4,5 "$E2E_TMP/buttons" | paste -sd,)"
  echo "$box"
}

# click_button ID [arrow]: reads the buttons and clicks the one of command ID in its middle, or
# on its drop-down arrow at its right end.
click_button() {
  local box x y w h
  read_buttons
  box=$(button_of "$1")
  read -r x y w h <<<"$box"
  if [ "${2:-}" = arrow ]; then
    xdotool mousemove --sync $((x + w - 4)) $((y + h / 2)) click 1
  else
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
  fi
}
