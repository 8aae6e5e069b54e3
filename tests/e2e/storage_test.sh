#!/usr/bin/env bash
# End to end: the program's own files under attack and bad luck.
#   storage_test.sh GRAINBOX GRAINBOX_TOOL
# Links planted where the saves go, settings files that must not be read (a folder, a FIFO,
# /dev/zero, 200 MB), two damaged sessions, a full disk (a small tmpfs, where mounting is
# allowed) and a read-only files folder, each closed by the user and by a signal.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
log=$E2E_TMP/program.log

# A program folder at $1 with its own copy of the program: sets folder.
new_folder() {
  folder=$1
  mkdir -p "$folder"
  cp "$program" "$folder/grainbox"
}

# Starts the program with a fresh log.
launch() {
  : >"$log"
  launch_program
}

close_by_user() { wmctrl -i -c "$window"; }

# Waits for the failed-save box; prints its id.
# The "Save Failed" box; with an id, a box other than that one, which may still be on the screen
# for a moment after it was answered (each retry opens a new box).
failed_save_box() { wait_window '^Save Failed$' 15 "${1:-none}"; }

ends() { wait_exit "$program_pid" 20 || fail "the program did not end: $1"; }

# How many lines of the log match the regular expression.
log_lines() { grep -c -- "$1" "$log" || true; }

# ---- links planted where the saves go
new_folder "$E2E_TMP/links"
launch
close_by_user
ends "after the first close"
outside=$E2E_TMP/outside
mkdir -p "$outside"
mv "$folder/files/session.gam" "$outside/session.gam"
mv "$folder/grainbox.ini" "$outside/grainbox.ini"
printf 'outside, to be left alone\n' >"$outside/victim-game"
printf 'outside, to be left alone too\n' >"$outside/victim-ini"
cp -a "$outside" "$E2E_TMP/outside.before"
ln -s "$outside/session.gam" "$folder/files/session.gam"
ln -s "$outside/grainbox.ini" "$folder/grainbox.ini"
ln -s "$outside/victim-game" "$folder/files/session.gam.tmp"
ln -s "$outside/victim-ini" "$folder/grainbox.ini.tmp"
printf 'left by a killed save' >"$folder/files/session.gam.tmp.Ab12Cd"
launch
for stale in files/session.gam.tmp files/session.gam.tmp.Ab12Cd grainbox.ini.tmp; do
  [ ! -e "$folder/$stale" ] && [ ! -L "$folder/$stale" ] || fail "the stale $stale was kept"
done
# Planted again while the game runs, for a save that would still use the fixed name.
ln -s "$outside/victim-game" "$folder/files/session.gam.tmp"
ln -s "$outside/victim-ini" "$folder/grainbox.ini.tmp"
close_by_user
ends "after a close with planted links"
diff -r "$outside" "$E2E_TMP/outside.before" >/dev/null || fail "a file outside was written"
for file in files/session.gam grainbox.ini; do
  [ -f "$folder/$file" ] && [ ! -L "$folder/$file" ] || fail "$file is not a regular file now"
done
[ "$(session_field valid)" = yes ] || fail "the session saved in place of the link is not valid"
pass "planted links: the stale ones went at start, nothing outside was written"

# ---- settings files that are not read: the start is quick, on defaults, said once
new_folder "$E2E_TMP/settings"
for case in folder fifo devzero big; do
  rm -rf "$folder/grainbox.ini"
  case $case in
    folder) mkdir -p "$folder/grainbox.ini/inside" ;;
    fifo) mkfifo "$folder/grainbox.ini" ;;
    devzero) ln -s /dev/zero "$folder/grainbox.ini" ;;
    big) truncate -s 200M "$folder/grainbox.ini" ;;  # sparse: 200 MB without the disk space
  esac
  launch
  [ "$(log_lines 'the settings file .* is not read')" = 1 ] ||
    fail "$case: the unread settings file was not named once: $(cat "$log")"
  geometry=$(wait_outer_geometry "$window" "400 400 680 600") ||
    fail "$case: the window is at '$geometry', not the default"
  kill -TERM "$program_pid"
  ends "$case: on SIGTERM"
  if [ "$case" = folder ]; then
    [ -d "$folder/grainbox.ini/inside" ] || fail "the folder in the settings file's place went"
    [ "$(log_lines 'grainbox.ini" could not be saved: Is a directory')" = 1 ] ||
      fail "the failed settings save was not told on the terminal: $(cat "$log")"
  else
    [ -f "$folder/grainbox.ini" ] && [ ! -L "$folder/grainbox.ini" ] ||
      fail "$case: the settings were not saved as a regular file"
    grep -q '^Left= 400$' "$folder/grainbox.ini" || fail "$case: the saved settings lack Left"
  fi
  pass "settings file as a $case: the defaults, one line on the terminal, SIGTERM ends it"
done
[ -c /dev/zero ] || fail "/dev/zero is no longer a device"

# ---- two damaged sessions are both kept
new_folder "$E2E_TMP/damaged"
mkdir -p "$folder/files"
for kept in session.gam.bad session.gam.bad1; do
  printf 'damaged: %s' "$kept" >"$folder/files/session.gam"
  launch
  message=$(wait_window '^Restore Session$' 15) || fail "no message about the damaged session"
  keys_to "$message" Return
  kill -TERM "$program_pid"
  ends "with a damaged session"
  [ "$(cat "$folder/files/$kept")" = "damaged: $kept" ] || fail "the damaged session is not $kept"
done
[ "$(cat "$folder/files/session.gam.bad")" = "damaged: session.gam.bad" ] ||
  fail "the second damaged session replaced the first"
pass "two damaged sessions are kept as session.gam.bad and session.gam.bad1"

# ---- a full disk: a tmpfs, where this user may mount one, with 40 MB beside the program's copy
# (a build with debug information is twenty times the size of a release build)
disk=$E2E_TMP/disk
mkdir -p "$disk"
disk_mib=$(($(stat -c %s "$program") / 1048576 + 40))
if mount -t tmpfs -o size=${disk_mib}m tmpfs "$disk" 2>/dev/null; then
  E2E_MOUNTS+=("$disk")
  new_folder "$disk/game"
  fill() { dd if=/dev/zero of="$disk/filler" bs=1M 2>/dev/null || true; }
  launch
  close_by_user
  ends "after the first close on the tmpfs"
  cp "$folder/files/session.gam" "$E2E_TMP/session.before"

  # Closed by the user: the box names both files; Retry while full asks again, and once there
  # is room it saves and the program ends.
  launch
  fill
  close_by_user
  box=$(failed_save_box) || fail "no box after a close on a full disk"
  [ "$(log_lines 'session.gam" could not be saved: No space left on device')" = 1 ] &&
    [ "$(log_lines 'grainbox.ini" could not be saved: No space left on device')" = 1 ] ||
    fail "the full disk was not told: $(cat "$log")"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended under the box"
  xdotool search --onlyvisible --name '^Grainbox v[0-9]' >/dev/null ||
    fail "the main window closed before the choice"
  keys_to "$box" Return
  for _ in $(seq 100); do
    [ "$(log_lines 'session.gam" could not be saved')" = 2 ] && break
    sleep 0.1
  done
  [ "$(log_lines 'session.gam" could not be saved')" = 2 ] || fail "Retry did not save again"
  box=$(failed_save_box "$box") || fail "no box after a retry on a full disk"
  rm -f "$disk/filler"
  keys_to "$box" Return
  ends "after a retry with room on the disk"
  [ "$(session_field valid)" = yes ] || fail "the session saved on retry is not valid"
  cmp -s "$folder/files/session.gam" "$E2E_TMP/session.before" &&
    fail "the retry did not save the new session"
  grep -q '^Left= 400$' "$folder/grainbox.ini" || fail "the retry did not save the settings"
  cp "$folder/files/session.gam" "$E2E_TMP/session.before"
  pass "full disk, closed by the user: the box, Retry while full, Retry with room saves"

  # Quit Without Saving leaves the last session as it was, and nothing else behind.
  launch
  fill
  close_by_user
  box=$(failed_save_box) || fail "no box after a close on a full disk"
  keys_to "$box" alt+q
  ends "after Quit Without Saving"
  cmp -s "$folder/files/session.gam" "$E2E_TMP/session.before" ||
    fail "Quit Without Saving changed the session"
  [ "$(ls "$folder/files")" = session.gam ] || fail "files/ holds more: $(ls "$folder/files")"
  rm -f "$disk/filler"
  pass "full disk, Quit Without Saving: the previous session is kept byte for byte"

  # A signal asks nothing: the reasons go to the terminal and the program ends.
  launch
  fill
  kill -TERM "$program_pid"
  ends "on SIGTERM with a full disk"
  [ "$(log_lines 'session.gam" could not be saved: No space left on device')" = 1 ] ||
    fail "SIGTERM on a full disk told nothing: $(cat "$log")"
  cmp -s "$folder/files/session.gam" "$E2E_TMP/session.before" || fail "SIGTERM changed the session"
  rm -f "$disk/filler"
  pass "full disk, SIGTERM: the reason on the terminal, the previous session kept"
else
  echo "skip: a tmpfs cannot be mounted here, so the full disk is not tried"
fi

# ---- a read-only files folder: a read-only bind mount as root, the permission bits otherwise
new_folder "$E2E_TMP/readonly"
launch
close_by_user
ends "after the first close"
cp "$folder/files/session.gam" "$E2E_TMP/session.before"
launch
readonly=""
if mount --bind "$folder/files" "$folder/files" 2>/dev/null; then
  E2E_MOUNTS+=("$folder/files")
  mount -o remount,bind,ro "$folder/files" 2>/dev/null && readonly=mount
else
  chmod a-w "$folder/files"
  readonly=chmod
fi
if [ -n "$readonly" ] && ! touch "$folder/files/probe" 2>/dev/null; then
  close_by_user
  box=$(failed_save_box) || fail "no box after a close with files/ read-only"
  [ "$(log_lines 'session.gam" could not be saved: \(Read-only file system\|Permission denied\)')" = 1 ] ||
    fail "the read-only folder was not told: $(cat "$log")"
  keys_to "$box" alt+q
  ends "after Quit Without Saving"
  cmp -s "$folder/files/session.gam" "$E2E_TMP/session.before" ||
    fail "the session changed in a read-only folder"
  grep -q '^Left= 400$' "$folder/grainbox.ini" || fail "the settings beside it were not saved"
  pass "read-only files/ ($readonly): the box, and the previous session kept"
else
  echo "skip: files/ cannot be made read-only for this user (root ignores the permission bits)"
  kill -TERM "$program_pid"
  ends "on SIGTERM"
fi
echo "storage_test: all checks passed"
