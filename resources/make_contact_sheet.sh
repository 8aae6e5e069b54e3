#!/usr/bin/env bash
# Renders contact sheets of the icons, cursors and sample pictures into build/contact-sheets/
# (icons.png, cursors.png, pictures.png), drawn by Qt as the program draws them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${GRAINBOX_BUILD_DIR:-build/dev}
out=${1:-build/contact-sheets}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target grainbox_contact_sheet -j 6 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/resources/grainbox_contact_sheet" resources "$out"
echo "contact sheets in $out"
