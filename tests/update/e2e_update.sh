#!/usr/bin/env bash
# End to end: a running Grainbox 5.2 asks a local server for an update, downloads a 5.3 signed
# by a test publisher, verifies it, closes with its session saved, replaces itself, and 5.3
# starts with that session. The folder then holds the executable, its ".old" and no ".new".
#
#   tests/update/e2e_update.sh BUILD_DIR
#
# BUILD_DIR holds a 5.2 build (grainbox, grainbox-tool); a 5.3 build is made in BUILD_DIR-v5.3.
# Runs under its own Xvfb, with python3's http.server on 127.0.0.1; every wait is bounded.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: tests/update/e2e_update.sh BUILD_DIR" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
build53=$build-v5.3
work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e_update: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$build/e2e_update_failure.png" 2>/dev/null || true
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

window_of() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
has_window() { [ -n "$(window_of "$1")" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

echo "== 5.3 build in $build53"
cmake -S "$source_dir" -B "$build53" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRAINBOX_VERSION_TEXT=5.3 >/dev/null
cmake --build "$build53" -j 6 --target grainbox >/dev/null

echo "== test publisher, server and program folder in $work"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 \
  -subj "/CN=Grainbox E2E Publisher" -keyout "$work/publisher-key.pem" \
  -out "$work/publisher-cert.pem" 2>/dev/null

mkdir -p "$work/www"
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" \
  >"$work/server.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q 'port [0-9]' "$work/server.log" || fail "the server did not start"
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/server.log" | head -n 1)
# The stock server maps the absolute URL of the request line onto folders of its root.
served=$work/www/http:/127.0.0.1:$port/files
"$source_dir/tools/sign-release" "$build53/grainbox" 5.3 "$work/publisher-key.pem" \
  "$work/publisher-cert.pem" "$served" >/dev/null

app=$work/app
mkdir -p "$app/files"
cp "$build/grainbox" "$app/grainbox"
cat >"$app/grainbox.ini" <<INI
[Update]
UpdateHost=127.0.0.1:$port
UpdatePublisher=Grainbox E2E Publisher
UpdateCertificate=$work/publisher-cert.pem
UpdateTimeoutMs=10000
INI
# An empty world as the session: a fresh start would have default barriers and streams instead.
"$build/grainbox-tool" new --grid 1280x1024 --client 680x600 --empty --out "$app/files/session.gam"
touch -d '1 hour ago' "$app/files/session.gam"
touch "$work/started"

echo "== 5.2 running under Xvfb"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
(cd "$app" && exec ./grainbox >"$work/program-5.2.log" 2>&1) &
old_pid=$!
pids+=("$old_pid")
wait_for 20 has_window "Grainbox v5.2" || fail "5.2 showed no window"
main=$(window_of "Grainbox v5.2")

echo "== Online Update"
source "$(dirname "$0")/e2e_open_online_update.sh"
open_online_update "$main" || fail "could not choose Online Update"
# "Update available. Download and install?", then "Download complete. Install and restart?"
for question in 1 2; do
  wait_for 30 has_window "Online Update" || fail "question $question did not come"
  box=$(window_of "Online Update")
  xdotool windowactivate --sync "$box" key --window "$box" Return
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Online Update\$' | grep -qx '$box'" ||
    fail "question $question stayed open"
done

echo "== restart into 5.3"
wait_for 30 gone "$old_pid" || fail "5.2 did not close"
wait_for 30 has_window "Grainbox v5.3" || fail "5.3 did not start"
new_pid=$(xdotool getwindowpid "$(window_of "Grainbox v5.3")")
pids+=("$new_pid")

cmp -s "$app/grainbox" "$served/grainbox.new" || fail "the executable is not the signed 5.3"
cmp -s "$app/grainbox.old" "$build/grainbox" || fail "grainbox.old is not the 5.2 executable"
[ ! -e "$app/grainbox.new" ] || fail "a .new file was left behind"
[ ! -e "$app/grainbox.new.part" ] || fail "a partial download was left behind"
[ -x "$app/grainbox" ] || fail "the new executable cannot be run"
[ "$app/files/session.gam" -nt "$work/started" ] || fail "5.2 did not save its session"
[ ! -e "$app/files/session.gam.bad" ] || fail "the session was found damaged"

# 5.3 closes the normal way too; its session still is the empty world it started with.
kill -TERM "$new_pid"
wait_for 20 gone "$new_pid" || fail "5.3 did not close"
info=$("$build/grainbox-tool" info "$app/files/session.gam")
grep -qx 'streams: 0' <<<"$info" && grep -qx 'barriers: 0' <<<"$info" ||
  fail "5.3 did not start with the session of 5.2: $info"
echo "e2e_update: passed"
