#!/usr/bin/env bash
# `cmake --install` of the folder that the README's run command builds: tools/run-game is run in
# a copy of the source (it configures build/release there, builds the program and the tool, and
# starts the program, here with --version), then that folder is installed below a scratch prefix.
# The install must hold exactly the files the Debian package carries, with the desktop entry
# starting the program by its path below that prefix.
#   install_test.sh SOURCE_DIR PACKAGE_DIR PACKAGE_VERSION
set -euo pipefail
source_dir=$(realpath "$1")
deb=$2/grainbox_${3}_$(dpkg --print-architecture).deb
version=${3%-*}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
pass() { echo "ok: $*"; }
[ -f "$deb" ] || fail "no package $deb"

# The source as a fresh clone has it, with what is not yet committed; a source tree outside git
# is copied without its build folders.
copy=$scratch/source
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c '[ -e "{}" ] && printf "%s\0" "{}"' |
    tar -cf - --null -T -) | tar -xf - -C "$copy"
else
  (cd "$source_dir" && tar -cf - --exclude='./build*' .) | tar -xf - -C "$copy"
fi

(cd "$copy" && GRAINBOX_JOBS=${GRAINBOX_JOBS:-6} tools/run-game --version >"$scratch/run-game.log" 2>&1) ||
  fail "tools/run-game failed: $(tail -n 30 "$scratch/run-game.log")"
# The build's progress comes first; the program's answer is the last line.
said=$(tail -n 1 "$scratch/run-game.log")
[ "$said" = "Grainbox v$version" ] || fail "the program built by tools/run-game said '$said'"
pass "tools/run-game built the program and started it"

prefix=$scratch/prefix
cmake --install "$copy/build/release" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 30 "$scratch/install.log")"
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$scratch/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort \
  >"$scratch/packed"
diff -u "$scratch/packed" "$scratch/installed" >&2 ||
  fail "cmake --install put other files in place than the package carries (- packed, + installed)"
pass "cmake --install put the package's $(wc -l <"$scratch/installed") files below the prefix"

entry=$prefix/share/applications/grainbox.desktop
[ "$(sed -n 's/^Exec=//p' "$entry")" = "$prefix/games/grainbox" ] ||
  fail "the desktop entry starts '$(sed -n 's/^Exec=//p' "$entry")', not the installed program"
desktop-file-validate "$entry" || fail "the installed desktop entry does not validate"
[ "$("$prefix/games/grainbox" --version)" = "Grainbox v$version" ] ||
  fail "the installed program does not answer --version"
pass "the desktop entry starts the installed program, which runs"
