#!/usr/bin/env bash
# lintian on the Debian package: every tag of level warning or above fails, and so does a tag
# that a newer lintian lists under a level this one does not fail on.
#   lintian_test.sh PACKAGE_DIR PACKAGE_VERSION
set -euo pipefail
deb=$1/grainbox_${2}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no package $deb" >&2; exit 1; }
command -v lintian >/dev/null || { echo "FAIL: lintian is not installed (tools/install-deps.sh)" >&2; exit 1; }
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>/dev/null) || {
  echo "FAIL: lintian reports:" >&2
  echo "$report" >&2
  exit 1
}
if grep -E '^[EW]: ' <<<"$report" >&2; then
  echo "FAIL: lintian reports the errors or warnings above" >&2
  exit 1
fi
echo "ok: lintian reports no error and no warning for $(basename "$deb")"
