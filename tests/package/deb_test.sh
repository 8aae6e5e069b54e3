#!/usr/bin/env bash
# The Debian package, looked at without installing it on this machine: its control fields, its
# exact file list and their owners, the desktop entry, AppStream metadata, icons, manual page,
# copyright and changelog it carries, the program it carries answering --version and --help, and
# an install and a purge with dpkg in a scratch root that leave nothing behind.
#   deb_test.sh PACKAGE_DIR PACKAGE_VERSION SOURCE_DIR "ICON SIZES" APPSTREAM_ID
# PACKAGE_VERSION is the program's version, a hyphen and the Debian revision.
set -euo pipefail
package_dir=$1
package_version=$2
version=${package_version%-*}
source_dir=$3
read -r -a sizes <<<"$4"
appstream_id=$5

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
pass() { echo "ok: $*"; }

arch=$(dpkg --print-architecture)
deb=$package_dir/grainbox_${package_version}_${arch}.deb
[ -f "$deb" ] || fail "no package $deb: $(ls "$package_dir" 2>&1)"

# ---- control fields
field() { dpkg-deb -f "$deb" "$1"; }
for pair in "Package=grainbox" "Version=$package_version" "Architecture=$arch" "Section=games" \
  "Priority=optional" "Recommends=qt6-wayland"; do
  [ "$(field "${pair%%=*}")" = "${pair#*=}" ] ||
    fail "${pair%%=*} is '$(field "${pair%%=*}")', not '${pair#*=}'"
done
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 2 ] || fail "the description has no long part"
depends=$(field Depends)
names=$(sed 's/([^)]*)//g; s/,/ /g' <<<"$depends" | tr -s ' ' '\n' | sed '/^$/d')
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libqt6network6 \
  libqt6printsupport6 libqt6svg6 libespeak-ng1 libssl3 libc6 libstdc++6; do
  grep -Fqx "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done
# Each dependency is a package of this distribution: the ones this machine runs the program with.
for dependency in $names; do
  dpkg-query -W -f='${Status}' "$dependency" 2>/dev/null | grep -q 'install ok installed' ||
    fail "the dependency $dependency is no installed package here"
done
pass "control: grainbox $package_version for $arch in games, depending on Qt 6, espeak-ng and OpenSSL"

# ---- the file list, exactly, owned by root and writable by root alone
expected=(usr/games/grainbox usr/share/applications/grainbox.desktop
  usr/share/games/grainbox/sw/grainbox.htm usr/share/man/man6/grainbox.6.gz
  usr/share/icons/hicolor/scalable/apps/grainbox.svg
  "usr/share/metainfo/$appstream_id.metainfo.xml"
  usr/share/doc/grainbox/copyright usr/share/doc/grainbox/changelog.Debian.gz
  usr/share/lintian/overrides/grainbox)
for size in "${sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/grainbox.png")
done
for picture in "$source_dir"/resources/images/*.{png,bmp,jpg,svg}; do
  [ -e "$picture" ] && expected+=("usr/share/games/grainbox/images/$(basename "$picture")")
done
dpkg-deb -c "$deb" >"$scratch/contents"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$scratch/contents" | sort >"$scratch/files"
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/files" >&2 || fail "the package's files differ (- expected, + packed)"
awk '$2 != "root/root" || $1 ~ /^.......w/ || $1 ~ /^l/ { print }' "$scratch/contents" \
  >"$scratch/odd"
[ ! -s "$scratch/odd" ] || fail "entries not root's, writable by others or links: $(cat "$scratch/odd")"
grep -Eq '^-rwxr-xr-x .* \./usr/games/grainbox$' "$scratch/contents" || fail "the program is not 0755"
pass "files: the ${#expected[@]} expected, each root's and writable by root alone"

# ---- what it carries
root=$scratch/root
dpkg-deb -x "$deb" "$root"
entry=$root/usr/share/applications/grainbox.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
[ "$(sed -n 's/^Exec=//p' "$entry" | cut -d' ' -f1)" = /usr/games/grainbox ] ||
  fail "Exec is not /usr/games/grainbox"
[ "$(sed -n 's/^Icon=//p' "$entry")" = grainbox ] || fail "Icon is not grainbox"
for size in "${sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/grainbox.png
  # %A: whether the picture has an alpha channel (True, or Blend in older ImageMagick).
  [[ "$(identify -format '%m %wx%h %A' "$icon")" =~ ^"PNG ${size}x${size} "(True|Blend)$ ]] ||
    fail "the ${size}px icon is $(identify -format '%m %wx%h alpha %A' "$icon")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/grainbox.svg" || fail "no SVG icon"
pass "desktop entry valid, icons in ${#sizes[@]} sizes and the SVG"

# The metadata software centres list the game by, checked as Debian's tools check it.
metainfo=$root/usr/share/metainfo/$appstream_id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  fail "the AppStream metadata does not validate: $(cat "$scratch/appstream.log")"
appstreamcli validate-tree --no-net --pedantic "$root" >"$scratch/appstream.log" 2>&1 ||
  fail "the installed tree's AppStream metadata does not validate: $(cat "$scratch/appstream.log")"
for element in "<id>$appstream_id</id>" '<component type="desktop-application">' \
  '<launchable type="desktop-id">grainbox.desktop</launchable>' \
  '<project_license>GPL-3.0-or-later</project_license>' '<content_rating type="oars-1.1"' \
  "<release version=\"$version\"" '<binary>grainbox</binary>'; do
  grep -Fq "$element" "$metainfo" || fail "the AppStream metadata lacks $element"
done
pass "AppStream metadata: valid, a desktop application launched by grainbox.desktop"

# The licence in the machine-readable format, and the changelog whose top entry is this package.
copyright=$root/usr/share/doc/grainbox/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^License: GPL-3+$' "$copyright" || fail "the copyright file names no GPL-3+ licence"
changelog=$root/usr/share/doc/grainbox/changelog.Debian.gz
[ "$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)" = "$package_version" ] ||
  fail "the changelog's top entry is not $package_version"
pass "copyright in the machine-readable format, changelog of $package_version"

gzip -t "$root/usr/share/man/man6/grainbox.6.gz" || fail "the manual page is no gzip file"
zcat "$root/usr/share/man/man6/grainbox.6.gz" | grep -q "^\.TH GRAINBOX 6 .*Grainbox $version" ||
  fail "the manual page's title lacks the version"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$root/usr/share/man/man6/grainbox.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
pass "manual page: compressed, titled with the version, no formatter warnings"

program=$root/usr/games/grainbox
[ "$("$program" --version)" = "Grainbox v$version" ] || fail "--version says '$("$program" --version)'"
help_text=$("$program" --help)
grep -q -- '--version' <<<"$help_text" || fail "--help does not name --version"
grep -q 'XDG_DATA_HOME' <<<"$help_text" || fail "--help does not say where files are kept"
! file "$program" | grep -q 'not stripped' || fail "the program is not stripped"
pass "the packed program answers --version and --help without a display"

# ---- an install and a purge by dpkg into a scratch root leave nothing of the package
target=$scratch/target
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
touch "$target/var/lib/dpkg/status"
dpkg_here=(dpkg "--root=$target" --log=/dev/null --force-not-root --force-script-chrootless)
# The dependencies are this machine's, not the scratch root's.
"${dpkg_here[@]}" --force-depends -i "$deb" >"$scratch/install.log" 2>&1 ||
  fail "dpkg -i failed: $(cat "$scratch/install.log")"
[ "$("${dpkg_here[@]}" -s grainbox | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "grainbox is not installed in the scratch root"
(cd "$target" && find usr -type f | sort) >"$scratch/installed"
diff -u "$scratch/expected" "$scratch/installed" >&2 || fail "dpkg installed other files"
"${dpkg_here[@]}" --purge grainbox >"$scratch/purge.log" 2>&1 ||
  fail "dpkg --purge failed: $(cat "$scratch/purge.log")"
left=$(cd "$target" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
  -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "the purge left: $left"
pass "dpkg installs the package into a scratch root and purges it without a trace"
