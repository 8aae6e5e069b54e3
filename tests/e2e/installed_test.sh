#!/usr/bin/env bash
# End to end: the program of the Debian package, unpacked into a read-only folder, keeps its
# settings, session and pictures in the XDG folders (first by HOME's defaults, then by
# XDG_CONFIG_HOME and XDG_DATA_HOME), seeds the pictures from the package, opens the package's
# help page, and writes nothing beside itself.
#   installed_test.sh GRAINBOX_TOOL PACKAGE_DIR VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"

tool=$(realpath "$1")
deb=$2/grainbox_${3}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package $deb"

root=$E2E_TMP/root
installed_cleanup() {
  [ -n "${program_pid:-}" ] && kill -9 "$program_pid" 2>/dev/null || true
  chmod -R u+w "$root" 2>/dev/null || true
  e2e_cleanup
}
trap installed_cleanup EXIT

dpkg-deb -x "$deb" "$root"
shared=$root/usr/share/games/grainbox
listing() { (cd "$1" && find . -printf '%p %y %s %T@\n' | sort); }
listing "$root" >"$E2E_TMP/root.before"
# Root may still write here; the install's layout tells the program all the same.
chmod -R a-w "$root"

bin=$E2E_TMP/bin
mkdir -p "$bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$E2E_TMP/opened" >"$bin/xdg-open"
chmod +x "$bin/xdg-open"

start_x 1024x768
log=$E2E_TMP/program.log

# Starts the installed program from a folder of no meaning to it, with the environment given.
launch_installed() {
  : >"$log"
  mkdir -p "$E2E_TMP/elsewhere"
  (cd "$E2E_TMP/elsewhere" && exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME PATH="$bin:$PATH" \
    "$@" "$root/usr/games/grainbox" >>"$log" 2>&1) &
  program_pid=$!
  E2E_PIDS+=($program_pid)
  window=$(wait_window '^Grainbox v[0-9]' 30) || fail "no main window: $(cat "$log")"
}

close_normally() {
  wmctrl -i -c "$window"
  wait_exit "$program_pid" 20 || fail "the program did not end after the close"
}

# The settings file in CONFIG and the session, folders and seeded pictures in DATA.
check_files() {
  local config=$1 data=$2
  grep -q '^Left=' "$config/grainbox.ini" || fail "no settings saved in $config"
  [ "$("$tool" info "$data/files/session.gam" | sed -n 's/^valid: //p')" = yes ] ||
    fail "no valid session in $data/files"
  [ -d "$data/games" ] || fail "no games folder in $data"
  diff -r "$shared/images" "$data/images" >&2 || fail "the pictures in $data are not the shipped ones"
  ! grep -q '^grainbox:' "$log" || fail "the program told of trouble: $(cat "$log")"
}

home=$E2E_TMP/home
mkdir -p "$home"
launch_installed HOME="$home"
address=$(opened_after_f1)
[ "$address" = "file://$shared/sw/grainbox.htm" ] ||
  fail "F1 opened '$address', not the package's help page"
close_normally
check_files "$home/.config/grainbox" "$home/.local/share/grainbox"
pass "HOME alone: settings in ~/.config/grainbox, the rest in ~/.local/share/grainbox, help from the package"
listing "$home/.config/grainbox" >"$E2E_TMP/home-config.before"
listing "$home/.local/share/grainbox" >"$E2E_TMP/home-data.before"

launch_installed HOME="$home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_DATA_HOME="$E2E_TMP/data"
close_normally
check_files "$E2E_TMP/config/grainbox" "$E2E_TMP/data/grainbox"
listing "$home/.config/grainbox" | diff "$E2E_TMP/home-config.before" - >&2 ||
  fail "the second run wrote to ~/.config/grainbox"
listing "$home/.local/share/grainbox" | diff "$E2E_TMP/home-data.before" - >&2 ||
  fail "the second run wrote to ~/.local/share/grainbox"
pass "XDG_CONFIG_HOME and XDG_DATA_HOME take the files, HOME's folders are left alone"

listing "$root" | diff "$E2E_TMP/root.before" - >&2 || fail "the program wrote beside itself"
pass "nothing was written into the unpacked package"
