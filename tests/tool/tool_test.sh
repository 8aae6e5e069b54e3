#!/usr/bin/env bash
# End-to-end cases of grainbox-tool: tool_test.sh TOOL CASE
set -euo pipefail
tool=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The value of "key: value" in the info output held in $info.
value() {
  sed -n "s/^$1: //p" <<<"$info"
}

expect_value() {
  local got
  got=$(value "$1")
  [ "$got" = "$2" ] || fail "$1: expected '$2', got '$got'"$'\n'"$info"
}

# Runs the tool expecting exit status $1; its stdout lands in $out, its stderr in $err.
expect_status() {
  local want=$1
  shift
  local status=0
  "$tool" "$@" >stdout.txt 2>stderr.txt || status=$?
  out=$(cat stdout.txt)
  err=$(cat stderr.txt)
  [ "$status" -eq "$want" ] || fail "$* exited $status, expected $want; stderr: $err"
}

# A 120 x 80 world with the default barriers and streams for a window showing all of it.
make_world() {
  "$tool" new --grid 120x80 --client 120x260 --out "$1"
}

case_new_then_info() {
  make_world a.gam
  info=$("$tool" info a.gam)
  expect_value capacity 1000000
  expect_value count 0
  expect_value width 120
  expect_value height 80
  expect_value barriers 4
  expect_value streams 4
  expect_value "live particles" 0
  expect_value "dead particles" 0
  expect_value "imported cells" 0
  expect_value "repaired cells" 0
  expect_value valid yes
  [ "$(value "barrier cells")" -gt 0 ] || fail "no barrier cells painted"
  # 24 + 44 (B + 1) + 48 (S + 1) + 56 (C + 1) + 8 W H
  [ "$(stat -c %s a.gam)" -eq $((24 + 44 * 5 + 48 * 5 + 56 + 8 * 120 * 80)) ] || fail "length"

  "$tool" new --grid 30x20 --client 30x200 --pmax 5000 --empty --out empty.gam
  info=$("$tool" info empty.gam)
  expect_value capacity 5000
  expect_value barriers 0
  expect_value streams 0
  expect_value "barrier cells" 0
  [ "$(stat -c %s empty.gam)" -eq $((24 + 44 + 48 + 56 + 8 * 30 * 20)) ] || fail "empty length"
}

case_run_without_mixing_repeats() {
  make_world a.gam
  "$tool" run a.gam --cycles 150 --mixing 0 --out b.gam
  "$tool" run a.gam --cycles 150 --mixing 0 --out c.gam
  cmp -s b.gam c.gam || fail "two runs without mixing differ"
  info=$("$tool" info b.gam)
  expect_value valid yes
  [ "$(value count)" -gt 100 ] || fail "the spouts emitted too little"$'\n'"$info"
  # The run keeps the file's capacity and tables.
  expect_value capacity 1000000
  expect_value streams 4
}

case_run_with_seed_repeats() {
  make_world a.gam
  "$tool" run a.gam --cycles 150 --seed 42 --mixing 1 --out b.gam
  "$tool" run a.gam --cycles 150 --seed 42 --mixing 1 --out c.gam
  "$tool" run a.gam --cycles 150 --seed 43 --mixing 1 --out d.gam
  cmp -s b.gam c.gam || fail "two runs with the same seed differ"
  if cmp -s b.gam d.gam; then fail "the seed makes no difference"; fi
  # Running on from a saved state, with a window showing only part of the grid.
  "$tool" run b.gam --cycles 10 --client 60x220 --out e.gam
  info=$("$tool" info e.gam)
  expect_value valid yes
}

# The banded step gives one world on any number of threads, and another than the slot-order step.
case_run_parallel_repeats_on_any_thread_count() {
  make_world a.gam
  "$tool" run a.gam --cycles 150 --seed 42 --out serial.gam
  "$tool" run a.gam --cycles 150 --seed 42 --parallel 1 --out one.gam
  "$tool" run a.gam --cycles 150 --seed 42 --parallel 3 --out three.gam
  "$tool" run a.gam --cycles 150 --seed 42 --parallel 0 --out every.gam
  cmp -s one.gam three.gam || fail "1 and 3 threads differ"
  cmp -s one.gam every.gam || fail "1 thread and one a core differ"
  if cmp -s one.gam serial.gam; then fail "--parallel made no difference"; fi
  info=$("$tool" info three.gam)
  expect_value valid yes
}

case_run_minimized_keeps_every_grain() {
  make_world a.gam
  "$tool" run a.gam --cycles 100 --out b.gam
  "$tool" run b.gam --cycles 200 --minimized --mixing 0 --out c.gam
  info=$("$tool" info b.gam)
  local dead_before
  dead_before=$(value "dead particles")
  info=$("$tool" info c.gam)
  # While minimised no grain leaves at the floor (with the window open, 200 more cycles kill
  # nearly two thousand).
  expect_value "dead particles" "$dead_before"
}

# Cells (0, 0) and (1, 0) of a file made to name slot 999,999, far above its count: the load
# clears both, info counts them, and a run from that file saves a consistent world.
case_cells_naming_foreign_slots_are_repaired() {
  make_world a.gam
  "$tool" run a.gam --cycles 50 --out b.gam
  info=$("$tool" info b.gam)
  local count cells
  count=$(value count)
  # 24 + 44 (B + 1) + 48 (S + 1) + 56 (C + 1) + 4 W H: the first byte of the cell grid
  cells=$((24 + 44 * 5 + 48 * 5 + 56 * (count + 1) + 4 * 120 * 80))
  printf '\x3f\x42\x0f\x00\x3f\x42\x0f\x00' |
    dd of=b.gam bs=1 seek="$cells" conv=notrunc status=none
  info=$("$tool" info b.gam)
  expect_value valid yes
  expect_value "repaired cells" 2
  "$tool" run b.gam --cycles 1 --out c.gam
  info=$("$tool" info c.gam)
  expect_value "repaired cells" 0
}

case_invalid_file_is_reported() {
  make_world a.gam
  head -c 1000 a.gam >short.gam
  expect_status 2 info short.gam
  grep -q '^valid: no (.\+)$' <<<"$out" || fail "no reason in: $out"
  grep -q '^width: 120$' <<<"$out" || fail "header not shown: $out"
  [ "$(wc -l <stderr.txt)" -eq 1 ] || fail "expected one line on stderr: $err"
  expect_status 2 run short.gam --cycles 1 --out b.gam
  grep -q 'invalid game file: .*announces' <<<"$err" || fail "no reason on stderr: $err"
  [ ! -e b.gam ] || fail "an invalid input wrote an output"
  expect_status 2 render short.gam --out b.png
  printf 'tiny' >tiny.gam
  expect_status 2 info tiny.gam
  grep -q '^valid: no (.\+)$' <<<"$out" || fail "no reason in: $out"
  expect_status 1 info missing.gam
  grep -q 'missing.gam: no such file' <<<"$err" || fail "missing file not named: $err"
}

case_bad_arguments_are_reported() {
  make_world a.gam
  expect_status 1
  expect_status 1 frobnicate
  expect_status 1 new --grid 0x10 --client 10x10 --out b.gam
  expect_status 1 new --grid 10x10 --out b.gam
  expect_status 1 new --grid 10x10 --client 10x10 --pmax 99999999999 --out b.gam
  expect_status 1 run a.gam --cycles many --out b.gam
  expect_status 1 run a.gam --cycles 1 --mixing 2 --out b.gam
  expect_status 1 run a.gam --cycles 1 --parallel -1 --out b.gam
  expect_status 1 run a.gam --cycles 1 --parallel lots --out b.gam
  expect_status 1 run a.gam --cycles 1 --out
  expect_status 1 info a.gam extra
  [ "$(wc -l <stderr.txt)" -eq 1 ] || fail "expected one line on stderr: $err"
  [ ! -e b.gam ] || fail "a bad argument wrote an output"
  expect_status 1 run a.gam --cycles 1 --out no-such-folder/b.gam
}

case_record_errors_are_reported() {
  make_world a.gam
  head -c 1000 a.gam >short.gam
  expect_status 2 record short.gam --cycles 1 --client 120x260 --out b.webp
  expect_status 1 record a.gam --cycles 1 --out b.webp
  expect_status 1 record a.gam --cycles -1 --client 120x260 --out b.webp
  expect_status 1 record a.gam --cycles 1 --client 120x260 --mixing 2 --out b.webp
  expect_status 1 record missing.gam --cycles 1 --client 120x260 --out b.webp
  [ ! -e b.webp ] || fail "a failed record wrote an output"
  expect_status 1 record a.gam --cycles 1 --client 120x260 --out no-such-folder/b.webp
  grep -q 'no-such-folder/b.webp: cannot be written' <<<"$err" || fail "not named: $err"
  # An existing clip is replaced whole, and no temporary file is left beside it.
  printf 'old' >b.webp
  expect_status 0 record a.gam --cycles 2 --client 120x260 --out b.webp
  [ "$(head -c 4 b.webp)" = RIFF ] || fail "not replaced"
  [ "$(ls)" = "$(printf 'a.gam\nb.webp\nshort.gam\nstderr.txt\nstdout.txt')" ] || fail "left: $(ls)"
}

case_render_writes_png() {
  make_world a.gam
  "$tool" render a.gam --out a.png
  [ "$(head -c 8 a.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "not a PNG"
}

"case_$case_name"
echo "ok: $case_name"
