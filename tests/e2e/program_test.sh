#!/usr/bin/env bash
# End to end: the real program under Xvfb with openbox, driven by real X input.
#   program_test.sh GRAINBOX GRAINBOX_TOOL
# A first start in a fresh folder, grains from the default spouts, pause, restart with its
# question, a close through the window manager, the next start continuing that session, and a
# SIGTERM that saves the same way.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
tool=$(realpath "$2")

start_x 1280x1024
make_program_folder

# ---- first start
[ ! -e "$folder/files" ] || fail "the fresh folder already has files/"
launch_program
for sub in files images games; do
  [ -d "$folder/$sub" ] || fail "$sub/ was not created"
done
[ -z "$(ls -A "$folder/files")" ] || fail "files/ holds something while the game runs"
pass "first start created files/, images/ and games/"

# The frame settles once the window manager has decorated the window.
geometry=$(wait_outer_geometry "$window" "400 400 680 600") ||
  fail "outer geometry is '$geometry', not 400 400 680 600"
pass "the window sits at (400, 400), 680 x 600 outside"

# Grains pour from the four spouts at a fifth ... four fifths of the client width.
sleep 2
read -r cx cy <<<"$(client_origin "$window")"
client_width=$(xwininfo -id "$window" | awk '/^ *Width:/ { print $2 }')
for i in 1 2 3 4; do
  spout=$((client_width * i / 5))
  shot "$E2E_TMP/spout$i.png" $((cx + spout - 2)) $((cy + 180 + 5)) 12 40
  lit=$(lit_pixels "$E2E_TMP/spout$i.png")
  [ "$lit" -gt 20 ] || fail "no grains below spout $i (column $spout): $lit lit pixels"
done
pass "grains fall from the four default spouts"

# Ctrl+P pauses: the playfield stands still, and runs again after a second Ctrl+P.
playfield() { shot "$1" "$cx" $((cy + 180)) 600 380; }
keys_to "$window" ctrl+p
sleep 0.3
playfield "$E2E_TMP/paused1.png"
sleep 0.5
playfield "$E2E_TMP/paused2.png"
[ "$(differing_pixels "$E2E_TMP/paused1.png" "$E2E_TMP/paused2.png")" -eq 0 ] ||
  fail "the playfield moved while paused"
keys_to "$window" ctrl+p
sleep 0.5
playfield "$E2E_TMP/running.png"
[ "$(differing_pixels "$E2E_TMP/paused2.png" "$E2E_TMP/running.png")" -gt 0 ] ||
  fail "the playfield stands still after the second Ctrl+P"
pass "Ctrl+P pauses and resumes"

# Two spouts fewer, then Ctrl+R asks and, confirmed, brings the four default spouts back.
keys_to "$window" ctrl+s ctrl+s
keys_to "$window" ctrl+r
question=$(wait_window '^Restart Game$' 10) || fail "Ctrl+R did not ask"
keys_to "$question" Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Restart Game$' >/dev/null 2>&1 || break
  sleep 0.1
done
keys_to "$window" ctrl+s  # the restart's four spouts less one
sleep 0.3
pass "Ctrl+R asked 'Restart Game'"

# Closing through the window manager saves the session and the settings.
wmctrl -i -c "$window"
wait_exit "$program_pid" 20 || fail "the program did not end after the close"
[ -f "$folder/files/session.gam" ] || fail "no session file after the close"
[ -f "$folder/grainbox.ini" ] || fail "no settings file after the close"
[ "$(session_field streams)" = 3 ] ||
  fail "the session holds $(session_field streams) streams, not the restart's 4 less 1"
[ "$(session_field valid)" = yes ] || fail "the session file is not valid"
grep -q '^Left= 400$' "$folder/grainbox.ini" || fail "Left not saved"
grep -q '^Width= 680$' "$folder/grainbox.ini" || fail "Width not saved"
grep -q '^TimerInterval= 25$' "$folder/grainbox.ini" || fail "TimerInterval not 25"
pass "the close saved the session (3 streams) and the settings"

# ---- the next start continues the session; the status caption shows the 25 ms timer
sed -i 's/^ShowStatus=.*/ShowStatus=1/' "$folder/grainbox.ini"
launch_program
for _ in $(seq 50); do
  title=$(xdotool getwindowname "$window")
  [[ "$title" == *" 25 ms Interval "* ]] && break
  sleep 0.1
done
[[ "$title" == *" 25 ms Interval "* ]] || fail "the caption '$title' shows no 25 ms timer"
pass "the caption shows the 25 ms timer"
keys_to "$window" ctrl+s
sleep 0.3

# SIGTERM closes the window the normal way: the session is saved as on a close.
rm -f "$folder/grainbox.ini"
kill -TERM "$program_pid"
wait_exit "$program_pid" 20 || fail "the program did not end on SIGTERM"
[ "$(session_field streams)" = 2 ] ||
  fail "after SIGTERM the session holds $(session_field streams) streams, not 3 less 1"
[ -f "$folder/grainbox.ini" ] || fail "no settings file after SIGTERM"
pass "the next start continued the session, and SIGTERM saved it"

# A close while the restart question is open cancels the question: the game is saved and no
# restart runs afterwards to delete the session just written.
launch_program
keys_to "$window" ctrl+r
wait_window '^Restart Game$' 10 >/dev/null || fail "Ctrl+R did not ask"
wmctrl -i -c "$window"
wait_exit "$program_pid" 20 || fail "the program went on after a close under its question"
[ -f "$folder/files/session.gam" ] || fail "the session was lost to a restart after the close"
[ "$(session_field streams)" = 2 ] || fail "the session holds $(session_field streams) streams, not 2"
pass "a close under the restart question cancels it and keeps the session"
echo "program_test: all checks passed"
