#!/usr/bin/env bash
# End to end: several copies of the program on one set of files, and folders that cannot serve,
# in the build layout (files beside the program) and the installed layout (XDG folders).
#   copies_test.sh GRAINBOX GRAINBOX_TOOL SHARED_FROM_BIN
# Two copies A and B: B says at start that it keeps nothing, A's session and settings are the
# files left, byte for byte, and B asks nothing at its close; temporary files of A's survive B
# and go at the next lone start. A copy killed with SIGKILL leaves the files to the next one.
# Eight copies started at once make one owner. A data folder that cannot serve is named in a box,
# a SIGTERM then ends with a failure status, and Escape in the close's box ends the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")
shared_from_bin=$3

start_x 1280x1024
log=$E2E_TMP/program.log
: >"$log"

# ---- the two layouts: use_layout build|installed sets exe, settings, data and layout_env
use_layout() {
  layout=$1
  rm -rf "$E2E_TMP/layout"
  if [ "$layout" = build ]; then
    mkdir -p "$E2E_TMP/layout/program"
    exe=$E2E_TMP/layout/program/grainbox
    settings=$E2E_TMP/layout/program/grainbox.ini
    data=$E2E_TMP/layout/program
    layout_env=()
  else
    mkdir -p "$E2E_TMP/layout/prefix/bin"
    mkdir -p "$E2E_TMP/layout/prefix/bin/$shared_from_bin/images"
    exe=$E2E_TMP/layout/prefix/bin/grainbox
    settings=$E2E_TMP/layout/config/grainbox/grainbox.ini
    data=$E2E_TMP/layout/data/grainbox
    layout_env=(XDG_CONFIG_HOME="$E2E_TMP/layout/config" XDG_DATA_HOME="$E2E_TMP/layout/data")
  fi
  cp "$program" "$exe"
}

# start_copy NAME: starts a copy in the background from a folder of no meaning to it; sets
# pid_NAME.
start_copy() {
  mkdir -p "$E2E_TMP/elsewhere"
  (cd "$E2E_TMP/elsewhere" && exec env "${layout_env[@]}" "$exe" >>"$log" 2>&1) &
  E2E_PIDS+=($!)
  printf -v "pid_$1" '%s' "$!"
}

main_windows() { xdotool search --onlyvisible --name "$(title_pattern)" 2>/dev/null || true; }

# copy_window [PASSED_OVER...]: the id of a main window that is none of the given ones.
copy_window() {
  local deadline=$((SECONDS + 30)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(main_windows | grep -vxF -f <(printf '%s\n' none "$@") | head -n1 || true)
    [ -n "$id" ] && echo "$id" && return 0
    sleep 0.1
  done
  return 1
}

# The boxes showing now whose title matches.
boxes() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# Fails when a box titled like PATTERN shows within SECONDS.
no_box_within() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(boxes "$1")" = 0 ] || fail "$layout: a \"$1\" box showed: $3"
    sleep 0.2
  done
}

ends() { wait_exit "$1" 20 || fail "$layout: the program did not end: $2"; }

# exit_status PID: waits for the copy's end (at most 20 s) and sets status to its exit status.
# Not in a command substitution: only this shell may wait for its children.
exit_status() {
  local deadline=$((SECONDS + 20))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "$layout: the program did not end"
    sleep 0.1
  done
  status=0
  wait "$1" || status=$?
}

close_copy() { wmctrl -i -c "$1"; }

for layout_name in build installed; do
  use_layout "$layout_name"

  # ---- A and B on one set of files
  start_copy A
  window_a=$(copy_window) || fail "$layout: no window of A"
  # A first close leaves a session and settings; A is started again with them.
  close_copy "$window_a"
  ends "$pid_A" "A's first close"
  [ -f "$data/files/session.gam" ] && [ -f "$settings" ] || fail "$layout: A saved nothing"
  start_copy A
  window_a=$(copy_window) || fail "$layout: no window of A"
  no_box_within '^Files in Use$' 1 "A owns the files"
  # What A's saves under way would leave, for B to leave alone.
  for temporary in "$data/files/session.gam.tmp.Aa11Bb" "$settings.tmp.Cc22Dd"; do
    printf "A's save under way" >"$temporary"
  done

  start_copy B
  window_b=$(copy_window "$window_a") || fail "$layout: no window of B"
  box=$(wait_window '^Files in Use$' 15) || fail "$layout: B showed no box at start"
  [ "$(main_windows | wc -l)" = 2 ] || fail "$layout: the two copies do not both show"
  keys_to "$box" Return
  # B moved, so that settings saved by B would differ from A's.
  xdotool windowmove "$window_b" 37 41
  sleep 0.5
  close_copy "$window_a"
  ends "$pid_A" "A's close"
  cp "$data/files/session.gam" "$E2E_TMP/session.a"
  cp "$settings" "$E2E_TMP/settings.a"
  close_copy "$window_b"
  no_box_within '^Save Failed$' 1 "B asked at its close"
  ends "$pid_B" "B's close"
  cmp -s "$data/files/session.gam" "$E2E_TMP/session.a" || fail "$layout: B replaced A's session"
  cmp -s "$settings" "$E2E_TMP/settings.a" || fail "$layout: B replaced A's settings"
  for temporary in "$data/files/session.gam.tmp.Aa11Bb" "$settings.tmp.Cc22Dd"; do
    [ -f "$temporary" ] || fail "$layout: $(basename "$temporary") did not survive B"
  done
  pass "$layout: B's box at start, A's session and settings kept byte for byte, B asked nothing"

  # The next lone start owns the files and removes what a killed save left.
  start_copy C
  window_c=$(copy_window) || fail "$layout: no window of C"
  no_box_within '^Files in Use$' 1 "C is alone"
  for temporary in "$data/files/session.gam.tmp.Aa11Bb" "$settings.tmp.Cc22Dd"; do
    [ ! -e "$temporary" ] || fail "$layout: the lone start left $(basename "$temporary")"
  done
  pass "$layout: A's temporary files survived B and went at the next lone start"

  # ---- C killed: the next copy owns the files, shows no box, and saves at its close
  kill -KILL "$pid_C"
  wait "$pid_C" 2>/dev/null || true
  cp "$data/files/session.gam" "$E2E_TMP/session.before"
  start_copy D
  window_d=$(copy_window) || fail "$layout: no window of D"
  no_box_within '^Files in Use$' 2 "the killed copy's lock was taken over"
  close_copy "$window_d"
  ends "$pid_D" "D's close"
  cmp -s "$data/files/session.gam" "$E2E_TMP/session.before" &&
    fail "$layout: the copy after a SIGKILL did not save its session"
  [ "$("$tool" info "$data/files/session.gam" | sed -n 's/^valid: //p')" = yes ] ||
    fail "$layout: the session saved after a SIGKILL is not valid"
  pass "$layout: after a SIGKILL the next copy owns the files and saves at its close"

  # ---- eight copies at once: one owner, seven boxes
  : >"$log"
  pids=()
  for n in 1 2 3 4 5 6 7 8; do
    start_copy "E$n"
    pid_name=pid_E$n
    pids+=("${!pid_name}")
  done
  for _ in $(seq 300); do
    [ "$(main_windows | wc -l)" = 8 ] && [ "$(boxes '^Files in Use$')" = 7 ] && break
    sleep 0.1
  done
  [ "$(main_windows | wc -l)" = 8 ] || fail "$layout: $(main_windows | wc -l) of 8 copies show"
  [ "$(boxes '^Files in Use$')" = 7 ] || fail "$layout: $(boxes '^Files in Use$') boxes for 7"
  sleep 1
  [ "$(boxes '^Files in Use$')" = 7 ] || fail "$layout: a late box: $(boxes '^Files in Use$')"
  [ "$(grep -c 'another copy.* owns the files' "$log" || true)" = 7 ] ||
    fail "$layout: the terminal does not name 7 copies shut out: $(cat "$log")"
  for pid in "${pids[@]}"; do kill -TERM "$pid"; done
  for pid in "${pids[@]}"; do
    exit_status "$pid"
    [ "$status" = 0 ] || fail "$layout: a copy of the eight ended with $status: $(cat "$log")"
  done
  pass "$layout: eight copies at once make exactly one owner"

  # ---- a data folder that cannot serve: files/ a file beside the program, the XDG data folder
  # a file for the installed copy (its lock then goes beside the settings)
  unusable=$data/files
  [ "$layout" = installed ] && unusable=$data
  rm -rf "$unusable"
  printf 'a file where the folder goes' >"$unusable"
  : >"$log"
  start_copy F
  window_f=$(copy_window) || fail "$layout: no window with $unusable a file"
  box=$(wait_window '^Folders$' 15) || fail "$layout: no box for $unusable as a file"
  keys_to "$box" Return
  kill -TERM "$pid_F"
  exit_status "$pid_F"
  [ "$status" != 0 ] || fail "$layout: SIGTERM without a session saved ended with 0"
  [ "$(grep -c 'not saved at exit: .*session.gam" could not be saved' "$log" || true)" = 1 ] ||
    fail "$layout: the terminal does not name the unsaved session once: $(cat "$log")"

  start_copy G
  window_g=$(copy_window) || fail "$layout: no window with $unusable a file"
  box=$(wait_window '^Folders$' 15) || fail "$layout: no box for $unusable as a file"
  keys_to "$box" Return
  close_copy "$window_g"
  box=$(wait_window '^Save Failed$' 15) || fail "$layout: no Save Failed box at the close"
  keys_to "$box" Escape
  exit_status "$pid_G"
  [ "$status" != 0 ] || fail "$layout: a close without its session ended with 0"
  [ "$(boxes '^Save Failed$')" = 0 ] || fail "$layout: the Save Failed box came back"
  pass "$layout: $(basename "$unusable") a file: the box, a failure status, Escape ends the program"
done

# ---- no home folder at all (no HOME, and a user the password database does not know): the
# installed copy keeps nothing, and nothing beside itself. Only root can be such a user here.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  stranger=54321
  while getent passwd "$stranger" >/dev/null; do stranger=$((stranger + 1)); done
  use_layout installed
  bin_folder=$(dirname "$exe")
  chmod 755 "$E2E_TMP" "$E2E_TMP/layout" "$E2E_TMP/layout/prefix"
  mkdir -p "$E2E_TMP/stranger-tmp"
  chmod 777 "$bin_folder" "$E2E_TMP/elsewhere" "$E2E_TMP/stranger-tmp"
  chmod 755 "$exe"
  before=$(ls -A "$bin_folder")
  layout=homeless
  (cd "$E2E_TMP/elsewhere" &&
    exec setpriv --reuid="$stranger" --regid="$stranger" --clear-groups \
      env -u HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME TMPDIR="$E2E_TMP/stranger-tmp" "$exe" \
      >>"$log" 2>&1) &
  pid_H=$!
  E2E_PIDS+=($pid_H)
  window_h=$(copy_window) || fail "no window for a user without a home folder: $(cat "$log")"
  box=$(wait_window '^No Home Folder$' 15) || fail "no box for a user without a home folder"
  keys_to "$box" Return
  # A screenshot, saved without a question, goes to a folder of the run's own.
  keys_to "$window_h" F12
  for _ in $(seq 50); do
    compgen -G "$E2E_TMP/stranger-tmp/grainbox-*/screenshots/*.png" >/dev/null && break
    sleep 0.1
  done
  compgen -G "$E2E_TMP/stranger-tmp/grainbox-*/screenshots/*.png" >/dev/null ||
    fail "the screenshot of a copy without a home folder is not in its own folder"
  close_copy "$window_h"
  no_box_within '^Save Failed$' 1 "nothing is to be saved"
  ends "$pid_H" "the close without a home folder"
  [ "$(ls -A "$bin_folder")" = "$before" ] ||
    fail "a copy without a home folder wrote beside itself: $(ls -A "$bin_folder")"
  pass "without a home folder the installed copy says so and keeps nothing beside itself"
else
  echo "skip: only root can run a copy as a user without a home folder"
fi
echo "copies_test: all checks passed"
