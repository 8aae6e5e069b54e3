#!/usr/bin/env bash
# End to end: F1 under Xvfb with openbox opens the help page installed beside the program, through
# the desktop's opener (a recording xdg-open first on the PATH); a configured "HelpBaseAddress"
# is used as it stands; an opener that finds no browser brings up the "Help" box.
#   help_test.sh GRAINBOX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

program=$(realpath "$1")
page=$(dirname "$program")/sw/grainbox.htm
[ -s "$page" ] || fail "the build put no help page beside the program ($page)"

start_x 1024x768
make_program_folder sw
cp "$page" "$folder/sw/grainbox.htm"
bin=$E2E_TMP/bin
mkdir -p "$bin"
cat >"$bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$E2E_TMP/opened"
exit "\$(cat "$E2E_TMP/status")"
EOF
chmod +x "$bin/xdg-open"
echo 0 >"$E2E_TMP/status"

launch_program PATH="$bin:$PATH"
address=$(opened_after_f1)
[ "$address" = "file://$folder/sw/grainbox.htm" ] || fail "F1 opened '$address'"
sleep 0.5
if wait_window '^Help$' 1 >/dev/null; then fail "a box showed although the opener succeeded"; fi
pass "F1 hands the page beside the program to the opener: $address"

echo 3 >"$E2E_TMP/status"  # xdg-open's answer when it finds nothing to open the address with
opened_after_f1 >/dev/null
box=$(wait_window '^Help$' 10) || fail "no box says that no browser could be started"
keys_to "$box" Return
sleep 0.5
if wait_window '^Help$' 1 >/dev/null; then fail "the Help box did not close"; fi
pass "an opener that finds no browser brings up the Help box"
wmctrl -i -c "$window"
wait_exit "$program_pid" 20 || fail "the program did not end after the close"

# A configured base address is used as it stands.
printf '[Update]\nHelpBaseAddress=http://help.test/base\n' >>"$folder/grainbox.ini"
echo 0 >"$E2E_TMP/status"
launch_program PATH="$bin:$PATH"
address=$(opened_after_f1)
[ "$address" = "http://help.test/base/sw/grainbox.htm" ] || fail "F1 opened '$address'"
pass "a configured HelpBaseAddress is kept: $address"
wmctrl -i -c "$window"
wait_exit "$program_pid" 20 || fail "the program did not end after the close"

echo "help_test: all checks passed"
