# Shared by the end-to-end tests on Wayland: weston's headless compositor with a runtime folder of
# its own, and its screenshots. Source it after x_session.sh (for fail, pass and the clean-up).
# Headless weston has no input devices: the program is driven by signals there.

# Leaves the test as skipped (ctest's SKIP_RETURN_CODE 77) when a tool it needs is missing.
skip() {
  echo "SKIP: $*"
  exit 77
}

# Skips unless weston, its screenshot client and Qt's Wayland platform are installed
# (tools/install-deps.sh installs all three).
need_wayland_tools() {
  command -v weston >/dev/null || skip "weston is not installed"
  command -v weston-screenshooter >/dev/null || skip "weston-screenshooter is not installed"
  local plugins
  plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
    echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
  compgen -G "$plugins/platforms/libqwayland-*.so" >/dev/null ||
    skip "Qt's Wayland platform (qt6-wayland) is not installed"
}

# start_weston WIDTHxHEIGHT BACKGROUND: the headless compositor with one output of that size, a
# plain background of colour BACKGROUND (0xAARRGGBB), no panel and no animations; --debug lets
# weston-screenshooter take its picture. Sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR for the
# programs started from here on, and unsets DISPLAY, so that nothing reaches an X server.
start_weston() {
  local size=$1 background=$2
  export XDG_RUNTIME_DIR=$E2E_TMP/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset DISPLAY
  cat >"$E2E_TMP/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=$background
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF
  export WAYLAND_DISPLAY=grainbox-e2e-$$
  weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" \
    --width="${size%x*}" --height="${size#*x}" --config="$E2E_TMP/weston.ini" --debug \
    >"$E2E_TMP/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  local tries=0
  until [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "weston did not start: $(tail -n5 "$E2E_TMP/weston.log")"
    sleep 0.1
  done
}

# wayland_shot FILE: the compositor's picture of its whole output.
wayland_shot() {
  local dir=$E2E_TMP/shots
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && weston-screenshooter >/dev/null 2>&1) || fail "weston-screenshooter failed"
  local taken
  taken=$(find "$dir" -name '*.png' | head -n1)
  [ -n "$taken" ] || fail "weston-screenshooter left no picture"
  mv "$taken" "$1"
}

# covered_box FILE: "x y width height" of what covers the plain background in the picture FILE,
# or nothing when the background shows alone.
covered_box() {
  convert "$1" -format '%@' info: 2>/dev/null |
    sed -n 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\3 \4 \1 \2/p'
}
