#!/usr/bin/env bash
# Takes the README's screenshots from the built program on the simulated board, under a
# virtual X display, driving the windows with xdotool, in both languages of the captions
# (zh_CN: -zh, the designed Chinese; en_US: -en):
#
#   main-window-LL.png   the main window after a read of a programmed PIC16F628A
#   fuse-editor-LL.png   the fuse editor
#   code-editor-LL.png   the code editor
#   fly-window-LL.png    the fly window beside a text editor with the program's source
#   trace-pane-en.png    a larger window with the trace pane, after a programming run
#
# It builds nothing: build the program first (./run.sh, ./test.sh or cmake --build build).
# It needs Xvfb, xdotool, ImageMagick (import, convert), xterm and vim for the editor
# window, and gpasm for the sample program:
#   sudo apt-get install xvfb xdotool imagemagick xterm vim gputils
#
# Usage: tools/screenshots.sh [BUILD_DIR [OUTPUT_DIR]]   (default: build docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screenshots}

for tool in Xvfb xdotool import convert xterm vim gpasm; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (see the comment at the top)" >&2; exit 1; }
done
[ -x "$build/bin/korvanta" ] || { echo "screenshots.sh: no $build/bin/korvanta: build the program first" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The program in a folder of its own, so that its settings do not touch the build's.
work=$(mktemp -d -t korvanta-shots-XXXXXX)
cp "$build/bin/korvanta" "$build/bin/chipinfo.cid" "$build/bin/korvanta.hlp" "$work/"
cp tools/screenshots/blink.asm "$work/"
(cd "$work" && gpasm -q -o blink.hex blink.asm)

# A display of its own, on a number the X server picks.
Xvfb -displayfd 3 -screen 0 1100x760x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshots.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

export KORVANTA_COM1="sim:chip=16F628A,timing=real,state=$work/chip.state"
export KORVANTA_LOG=$work/trace.log
unset QT_QPA_PLATFORM
: >"$KORVANTA_LOG"
# The trace log's length now, and a wait for a line after such a mark: `await MARK
# PATTERN` moves the mark to the first line after it that matches.
mark() { wc -l <"$KORVANTA_LOG"; }
await() {
  local found
  for _ in $(seq 300); do
    found=$(tail -n +$((${!1} + 1)) "$KORVANTA_LOG" | grep -n -m1 "$2" | cut -d: -f1) || true
    if [ -n "$found" ]; then
      printf -v "$1" '%s' $((${!1} + found))
      return 0
    fi
    sleep 0.1
  done
  echo "screenshots.sh: no \"$2\" in the trace log" >&2
  exit 1
}
# The program in the captions' language of $lang, which the locale decides. It is given by
# LANGUAGE, which the captions read first, so that the C library keeps a locale it has
# (C.UTF-8): a machine without the zh_CN locale would give the windows' titles to the X
# server in the wrong encoding, and xdotool would not find them.
lang=zh_CN
start() {
  (cd "$work" && unset LC_ALL LC_MESSAGES && LANGUAGE=$lang LANG=C.UTF-8 exec ./korvanta "$@" >>"$work/korvanta.log" 2>&1) &
  pids+=($!)
}
# window VAR PATTERN: VAR becomes the window whose title matches, once it is shown.
window() {
  local id
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "$2" | head -1) || true
  if [ -z "$id" ]; then
    echo "screenshots.sh: no window \"$2\" came up; the windows shown:" >&2
    for w in $(xdotool search --onlyvisible --name .); do echo "  $(xdotool getwindowname "$w")" >&2; done
    echo "the end of the trace log:" >&2
    tail -5 "$KORVANTA_LOG" >&2
    exit 1
  fi
  printf -v "$1" '%s' "$id"
}
# Types keys into a window.
keys() {
  local id=$1
  shift
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers "$@"
}
# Clicks a point of the main window's client area (the 632 x 384 pixels under the menu bar).
click() {
  local id=$1 x=$2 y=$3
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + x)) $((Y + HEIGHT - 384 + y))
  sleep 0.2
  xdotool click 1
}
# Clicks a point of a dialog.
click_in() {
  local id=$1 x=$2 y=$3
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + x)) $((Y + y))
  sleep 0.2
  xdotool click 1
}
# shoot WINDOW FILE: the window with a plain title bar holding its title (the virtual
# display has no window manager to draw one).
shoot() {
  local title width
  title=$(xdotool getwindowname "$1")
  import -window "$1" "$work/shot.png"
  width=$(identify -format '%w' "$work/shot.png")
  convert \( -size "${width}x22" 'xc:#3b4a5a' -font WenQuanYi-Micro-Hei -pointsize 12 -fill white \
    -gravity west -annotate +8+0 "$title" \) "$work/shot.png" -append -bordercolor '#20262c' -border 1 "$2"
}

# 1. Program the simulated chip with the sample, unattended (/Q), so that there is
#    something to read.
start "$work/blink.hex" 16F628A /F /Q 1
wait "${pids[-1]}" || { echo "screenshots.sh: programming the simulated chip failed" >&2; cat "$work/korvanta.log" >&2; exit 1; }

# The windows of one language: LL the file names' suffix; the titles of the code editor's
# window and of the fly window's, in that language.
shots() {
  local ll=$1 codeTitle=$2
  lang=$3

  # 2. The main window after a read: the settings of the run above select the chip.
  at=$(mark)
  start
  window main '^Tarn RT-21 '
  await at 'board connected'
  at=$(mark)
  keys "$main" F10            # Read
  await at '^[0-9:.]* outcome completed'
  await at 'status "Ready"'
  sleep 1
  shoot "$main" "$out/main-window-$ll.png"

  # 3. The fuse editor (the button 配置位, Fuses). With auto-update on, the program first
  #    offers to switch it off (the file would be reloaded over the fuses): Yes.
  click "$main" 449 351
  window question '^Information$'
  keys "$question" Return
  window fuse '^FUSE Edit$'
  sleep 0.5
  shoot "$fuse" "$out/fuse-editor-$ll.png"
  keys "$fuse" Escape

  # 4. The code editor (Settings > 编辑16进制文件, Edit HEX File, Ctrl+H).
  sleep 0.5
  keys "$main" ctrl+h
  window code "^$codeTitle\$"
  sleep 0.5
  shoot "$code" "$out/code-editor-$ll.png"
  click_in "$code" 165 281    # 取消, Cancel (Escape belongs to the grid's cell)

  # 5. The fly window (Ctrl+F) beside an editor holding the program's source, as it is used
  #    beside an IDE: both windows on a plain desktop.
  sleep 0.5
  keys "$main" ctrl+f
  window fly '^Tarn RT-21$'
  xdotool windowmove --sync "$fly" 900 300   # out of the editor's way
  (cd "$work" && exec xterm -geometry 72x30+0+0 -fa 'Liberation Mono' -fs 10 -bg '#fdf6e3' -fg '#073642' \
    -title 'blink.asm - vim' -e vim -R -c 'set background=light ft=pic nu' -c 'syntax on' blink.asm) &
  pids+=($!)
  local editorPid=$!
  window editor '^blink.asm - vim$'
  sleep 1
  shoot "$editor" "$work/editor.png"
  shoot "$fly" "$work/fly.png"
  local width height flywidth
  width=$(identify -format '%w' "$work/editor.png")
  height=$(identify -format '%h' "$work/editor.png")
  flywidth=$(identify -format '%w' "$work/fly.png")
  convert -size $((width + flywidth + 60))x$((height + 40)) 'xc:#5a6e7f' \
    "$work/editor.png" -geometry +20+20 -composite \
    "$work/fly.png" -geometry +$((width + 40))+60 -composite "$out/fly-window-$ll.png"
  kill "$editorPid" 2>/dev/null || true
}

# Ends the program and the editor (the settings of step 1 stay as they were written).
quit() {
  kill "${pids[@]}" 2>/dev/null || true
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}

shots zh 代码编辑 zh_CN
quit
shots en 'Code Editor' en_US
quit

# 6. A larger window with the trace pane (View > Trace Pane) after a read.
at=$(mark)
start
window main '^Tarn RT-21 '
await at 'board connected'
xdotool windowmove --sync "$main" 0 0
xdotool windowsize --sync "$main" 1000 700
sleep 0.5
keys "$main" alt+v t
at=$(mark)
keys "$main" F10            # Read
await at '^[0-9:.]* outcome completed'
await at 'status "Ready"'
sleep 1
shoot "$main" "$out/trace-pane-en.png"
quit

echo "Screenshots in $out:"
ls -1 "$out"
