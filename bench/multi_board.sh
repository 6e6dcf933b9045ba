#!/bin/sh
# Programming several boards at once: the wall time of `korvanta-cli program` writing one
# 16F628A image (2048 words, 128 EEPROM bytes, fuses) onto 1, 2 and 4 simulated boards, each
# korvanta-board on its own pseudo-terminal with the timing of real hardware (19200 baud and
# the chip's programming delays). The peer is one board: ideally four take no longer.
#
#   bench/multi_board.sh [BIN_DIR [RUNS]]     (default build/bin, 3 runs each)
#
# Needs hyperfine, srec_cat and jq. Prints hyperfine's table and the ratios to one board.
set -eu

bin=$(cd "${1:-build/bin}" && pwd)
runs=${2:-3}
work=$(mktemp -d)
boards=""
cleanup() {
  for pid in $boards; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The image: every ROM word, every EEPROM byte and the fuse word given.
srec_cat -generate 0 0x1000 -repeat-data 0x41 0x30 \
  -generate 0x4200 0x4300 -repeat-data 0x5A 0x00 \
  -generate 0x400E 0x4010 -repeat-data 0x18 0x3F \
  -o "$work/fw.hex" -intel -obs=16

for n in 1 2 3 4; do
  "$bin/korvanta-board" "$work/com$n" chip=16F628A timing=real >"$work/board$n.log" 2>&1 &
  boards="$boards $!"
done
for n in 1 2 3 4; do
  i=0
  while [ ! -e "$work/com$n" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
done

program() {
  echo "$bin/korvanta-cli program -q --chip 16F628A --ignore-blank --port $1 $work/fw.hex"
}
hyperfine --runs "$runs" --export-json "$work/result.json" \
  -n "1 board" "$(program "$work/com1")" \
  -n "2 boards" "$(program "$work/com1,$work/com2")" \
  -n "4 boards" "$(program "$work/com1,$work/com2,$work/com3,$work/com4")"

jq -r '.results as $r | $r[0].mean as $one |
  $r[] | "\(.command): mean \(.mean * 100 | round / 100) s, ratio to 1 board \(.mean / $one * 1000 | round / 1000)"' \
  "$work/result.json"
