#!/usr/bin/env bash
# Makes the Debian package of the build in BUILD_DIR afresh with CPack: BUILD_DIR/package holds
# exactly the one .deb afterwards.
#   make_deb.sh BUILD_DIR
set -euo pipefail
build=$1
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >"$build/cpack.log" 2>&1 || {
  cat "$build/cpack.log" >&2
  exit 1
}
# CPack leaves its staging folder beside the package; only the .deb is kept.
rm -rf "$build/package/_CPack_Packages"
ls "$build"/package/grainbox_*.deb
