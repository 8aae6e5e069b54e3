#!/usr/bin/env bash
# lintian on the Debian package: any error or warning fails, told by lintian's exit status and
# by the report's "E:" and "W:" lines alike, and so does a missing hardening flag.
#   lintian_test.sh PACKAGE_DIR PACKAGE_VERSION
set -euo pipefail
deb=$1/grainbox_${2}_$(dpkg --print-architecture).deb
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "no package $deb"
command -v lintian >/dev/null || fail "lintian is not installed (tools/install-deps.sh)"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$output" 2>&1 ||
  status=$?
# Run as root, lintian first says that it would rather not be; that line is no finding.
report=$(grep -v '^running with root privileges is not recommended!$' "$output" || true)
if [ "$status" -ne 0 ] || grep -Eq '^[EW]: ' <<<"$report"; then
  fail "lintian (exit status $status) reports:
$report"
fi
# The optimised build carries Debian's hardening flags; lintian tells of their lack at the info
# level only.
if grep -q 'hardening-' <<<"$report"; then
  fail "the program lacks Debian's hardening flags:
$(grep 'hardening-' <<<"$report")"
fi
echo "ok: lintian reports no error, no warning and no missing hardening for $(basename "$deb")"
