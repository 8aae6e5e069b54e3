#!/usr/bin/env bash
# End to end: a running Grainbox of the version in src/app/version.h asks a local server for an
# update, downloads the next version signed by a test publisher, verifies it, closes with its
# session saved, replaces itself, and the next version starts with that session. The folder
# then holds the executable, its ".old" and no ".new".
#
# First the same program runs as a package's /usr/games/grainbox, run by root who could write
# there: it is told of the next version, asks the server for nothing more, and /usr is left as
# it was, the executable byte for byte.
#
#   e2e_update.sh SOURCE_DIR GRAINBOX GRAINBOX_TOOL BUILD_DIR_NEXT
#
# GRAINBOX is a build of the source's version; the next one (its minor number plus one) is
# configured and built in BUILD_DIR_NEXT. Runs under its own Xvfb and openbox, with python3's
# http.server on 127.0.0.1; every wait is bounded.
set -euo pipefail
source_dir=$(realpath "$1")
program=$(realpath "$2")
tool=$(realpath "$3")
build_next=$4
E2E_ACCESSIBILITY=1  # the Help button is found over AT-SPI
source "$source_dir/tests/e2e/x_session.sh"
old=$(program_version)
[ -n "$old" ] || fail "src/app/version.h holds no version"
new=$(awk -F. '{ printf "%d.%d\n", $1, $2 + 1 }' <<<"$old")

echo "== the $new build in $build_next"
cmake -S "$source_dir" -B "$build_next" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRAINBOX_VERSION_TEXT="$new" >/dev/null
cmake --build "$build_next" -j 6 --target grainbox >/dev/null

echo "== a test publisher, the server and the program's folder"
work=$E2E_TMP
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 \
  -subj "/CN=Grainbox E2E Publisher" -keyout "$work/publisher-key.pem" \
  -out "$work/publisher-cert.pem" 2>/dev/null

mkdir -p "$work/www"
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" \
  >"$work/server.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do
  grep -q ' port [0-9]' "$work/server.log" && break
  sleep 0.1
done
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/server.log" | head -n 1)
[ -n "$port" ] || fail "the server did not start: $(cat "$work/server.log")"
# The stock server maps the absolute URL of the request line onto folders of its root.
served=$work/www/http:/127.0.0.1:$port/files
"$source_dir/tools/sign-release" "$build_next/grainbox" "$new" "$work/publisher-key.pem" \
  "$work/publisher-cert.pem" "$served" >/dev/null

folder=$work/game
mkdir -p "$folder/files"
cp "$program" "$folder/grainbox"
cat >"$folder/grainbox.ini" <<INI
[Update]
UpdateHost=127.0.0.1:$port
UpdatePublisher=Grainbox E2E Publisher
UpdateCertificate=$work/publisher-cert.pem
UpdateTimeoutMs=10000
INI
# An empty world as the session: a fresh start would bring default barriers and streams.
"$tool" new --grid 1280x1024 --client 680x600 --empty --out "$folder/files/session.gam"
touch -d '1 hour ago' "$folder/files/session.gam"
touch "$work/started"

start_x 1280x1024
start_accessibility

# Help's menu, then its "Online Update"; waits for the box of that caption and prints its id.
online_update() {
  click_button 534 arrow  # Help's menu: its second item
  sleep 0.5
  xdotool key Down Down Return
  wait_window '^Online Update$' 30
}

echo "== $old as the package's /usr/games/grainbox, offered $new"
# In a mount namespace of its own, /usr is the system's with a layer over it that holds the
# package's program and shared folder; every write to /usr lands in that layer, which lies on
# a tmpfs of the namespace. When the program has ended, the layer's listing and the executable
# are copied out for the checks.
managed=$work/managed
mkdir -p "$managed/layer" "$managed/home/.config/grainbox"
cat >"$managed/home/.config/grainbox/grainbox.ini" <<INI
[Update]
UpdateHost=127.0.0.1:$port
UpdatePublisher=Grainbox E2E Publisher
UpdateCertificate=$work/publisher-cert.pem
UpdateTimeoutMs=10000
INI
# Root makes the namespace as it is; another user makes it inside a user namespace of its own,
# where it is root.
namespace=(--mount --propagation private)
[ "$(id -u)" = 0 ] || namespace=(--user --map-root-user "${namespace[@]}")
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$managed/home" unshare "${namespace[@]}" \
  bash -s -- "$program" "$managed" \
  <<'NAMESPACE' >"$managed/namespace.log" 2>&1 &
set -euo pipefail
program=$1 out=$2
layer=$out/layer
mount -t tmpfs tmpfs "$layer"
mkdir -p "$layer/upper/games" "$layer/upper/share/games/grainbox/images" "$layer/work"
cp "$program" "$layer/upper/games/grainbox"
chmod 0755 "$layer/upper/games/grainbox"
mount -t overlay overlay -o "lowerdir=/usr,upperdir=$layer/upper,workdir=$layer/work" /usr
listing() { (cd "$layer/upper" && find . -printf '%p %y %s %T@\n' | sort); }
listing >"$out/usr.before"
/usr/games/grainbox >"$out/program.log" 2>&1 &
echo $! >"$out/pid"
wait $! || true
listing >"$out/usr.after"
cp /usr/games/grainbox "$out/executable.after"
NAMESPACE
namespace_pid=$!
E2E_PIDS+=($namespace_pid)
window=$(wait_window "$(title_pattern)" 30) ||
  fail "the package's program showed no main window: $(cat "$managed"/*.log)"
managed_pid=$(cat "$managed/pid")
E2E_PIDS+=($managed_pid)
sleep 1
requests_before=$(grep -c 'HTTP/1.0' "$work/server.log" || true)
box=$(online_update) || fail "no Online Update box for the package's program"
said=$(window_texts 'Online Update')
grep -Fq "This copy belongs to the system's package manager, which updates it" <<<"$said" ||
  fail "the package's program said: $said"
keys_to "$box" Return
sleep 2
! xdotool search --onlyvisible --name '^Online Update$' >/dev/null 2>&1 ||
  fail "another Online Update box followed"
requests=$(tail -n +$((requests_before + 1)) "$work/server.log" | grep 'HTTP/1.0' || true)
grep -q 'grainbox\.ver' <<<"$requests" || fail "the server was not asked for the version"
! grep -q 'grainbox\.new' <<<"$requests" || fail "the package's program asked for the download: $requests"
pass "the package's program was told of $new by the server, and asked for no download"

kill -TERM "$managed_pid"
wait_exit "$namespace_pid" 20 || fail "the package's program did not end on SIGTERM"
[ -s "$managed/usr.after" ] || fail "the namespace left no findings: $(cat "$managed/namespace.log")"
diff -u "$managed/usr.before" "$managed/usr.after" >&2 || fail "the package's program wrote below /usr"
cmp -s "$managed/executable.after" "$program" || fail "/usr/games/grainbox changed"
pass "/usr holds what the package put there, the executable byte for byte"

echo "== $old running, Online Update from the Help button's menu"
(cd "$folder" && exec ./grainbox >"$work/program-$old.log" 2>&1) &
old_pid=$!
E2E_PIDS+=($old_pid)
window=$(wait_window "$(title_pattern)" 30) || fail "$old showed no main window"
sleep 1
box=$(online_update) || fail "no question 'available'"

# "Update available. Download and install?", then "Download complete. Install and restart?"
for question in available complete; do
  [ "$question" = available ] || box=$(wait_window '^Online Update$' 30) ||
    fail "no question '$question'"
  keys_to "$box" Return
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Online Update$' 2>/dev/null | grep -qx "$box" || break
    sleep 0.1
  done
done
pass "$old offered $new, downloaded it and asked to install it"

wait_exit "$old_pid" 30 || fail "$old did not close"
new_window=$(wait_window "$(title_pattern "$new")" 30) || fail "$new did not start"
new_pid=$(xdotool getwindowpid "$new_window")
E2E_PIDS+=($new_pid)
pass "$old closed and $new started"

cmp -s "$folder/grainbox" "$served/grainbox.new" || fail "the executable is not the signed $new"
cmp -s "$folder/grainbox.old" "$program" || fail "grainbox.old is not the $old executable"
[ -x "$folder/grainbox" ] || fail "the new executable is not executable"
[ ! -e "$folder/grainbox.new" ] || fail "a .new file was left behind"
[ ! -e "$folder/grainbox.new.part" ] || fail "a partial download was left behind"
[ "$folder/files/session.gam" -nt "$work/started" ] || fail "$old did not save its session"
[ ! -e "$folder/files/session.gam.bad" ] || fail "the session was found damaged"
pass "the folder holds grainbox ($new) and grainbox.old ($old), no .new"

# The new version closes the normal way too; its session is still the empty world that the old
# one handed over.
kill -TERM "$new_pid"
wait_exit "$new_pid" 20 || fail "$new did not close on SIGTERM"
[ "$(session_field streams)" = 0 ] && [ "$(session_field barriers)" = 0 ] ||
  fail "$new did not start with the session of $old: $("$tool" info "$folder/files/session.gam")"
pass "$new started with the session that $old saved"
echo "e2e_update: all checks passed"
