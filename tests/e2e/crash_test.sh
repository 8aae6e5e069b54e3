#!/usr/bin/env bash
# End to end: the crash report.
#   crash_test.sh GRAINBOX GRAINBOX_TOOL
# A session saved by a normal close, then a run killed with SIGSEGV after two commands: it dies by
# that signal, leaves files/crash-report.txt and keeps the session as saved. The next start tells
# of the report once in a box; the start after it says nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder
report=$folder/files/crash-report.txt
seen=$folder/files/last-crash-report.txt

# Closes the main window through the window manager and waits for the program to end.
close_program() {
  wmctrl -i -c "$window"
  wait_exit "$program_pid" 20 || fail "the program did not end after a close: $1"
}

# ---- a normal run leaves the session
launch_program
title=$(xdotool getwindowname "$window")
version_title=$(grep -o '^Grainbox v[0-9.]*' <<<"$title") || fail "no version in the caption '$title'"
close_program "the first run"
[ -f "$folder/files/session.gam" ] || fail "the first close saved no session"
cp "$folder/files/session.gam" "$E2E_TMP/session.before"
particles_before=$(session_field Particles)

# ---- a run that crashes after Ctrl+P (pause) and Ctrl+S (a stream fewer)
launch_program
keys_to "$window" ctrl+p ctrl+s
sleep 0.5
kill -SEGV "$program_pid"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq $((128 + 11)) ] || fail "the program ended with status $status, not by SIGSEGV"
pass "kill -SEGV ends the program by that signal"

[ -f "$report" ] || fail "no crash report at $report: $(ls -A "$folder/files")"
head -n1 "$report" | grep -qx "$version_title ended abnormally\." ||
  fail "the report's first line is '$(head -n1 "$report")'"
grep -q '^Signal: SIGSEGV (' "$report" || fail "the report names no SIGSEGV"
grep -qx "Sent by: process $$" "$report" || fail "the report names no sender $$"
grep -A3 '^Last commands, oldest first:$' "$report" |
  grep -q '^  509 Play$' || fail "the report names no Play command"
grep -A3 '^Last commands, oldest first:$' "$report" |
  grep -q '^  543 Remove Most Recent Stream$' || fail "the report names no stream removal"
[ "$(sed -n '/^Backtrace, innermost first:$/,$p' "$report" | wc -l)" -ge 3 ] ||
  fail "the report holds no backtrace"
grep -q "the crash report is in \"$report\"" "$E2E_TMP/program.log" ||
  fail "the terminal was not told where the report is"
pass "the report holds the version, the signal, the last commands and a backtrace"

cmp -s "$folder/files/session.gam" "$E2E_TMP/session.before" ||
  fail "the crash changed the session file"
[ -z "$(find "$folder/files" -name 'session.gam.tmp*')" ] || fail "the crash left a save behind"
pass "the session stays as the last normal close saved it"

# ---- the next start tells of it once
launch_program
box=$(wait_window '^Crash Report$' 15) || fail "the next start showed no Crash Report box"
[ ! -e "$report" ] && [ -f "$seen" ] || fail "the told report was not moved to $seen"
grep -q '^Signal: SIGSEGV (' "$seen" || fail "the moved report lost its content"
[ "$(session_field Particles)" = "$particles_before" ] || fail "the session was not the saved one"
keys_to "$box" Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Crash Report$' >/dev/null 2>&1 || break
  sleep 0.1
done
! xdotool search --onlyvisible --name '^Crash Report$' >/dev/null 2>&1 || fail "the box stayed open"
close_program "the run after the crash"
pass "the next start shows the Crash Report box and moves the report to last-crash-report.txt"

launch_program
sleep 2
! xdotool search --onlyvisible --name '^Crash Report$' >/dev/null 2>&1 ||
  fail "the third start told of the crash again"
close_program "the third run"
pass "the start after that says nothing"
