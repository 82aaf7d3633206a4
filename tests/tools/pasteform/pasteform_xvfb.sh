#!/usr/bin/env bash
# pasteform_xvfb.sh PASTEFORM
#
# Drives the spreadsheet paste form on a virtual X server as a user would:
# tab-separated text goes on the clipboard (xclip), "Vložit ze schránky"
# pastes it, the memo is edited with real key events (xdotool: typing, a
# dead-key č, a column block with Ctrl+Shift+C, Ctrl+C), the clipboard's
# targets and bytes are checked, a screenshot is probed for the line
# numbers, the special characters, the column selection and the caret, and
# the grid after "Spustit konverzi" is compared.
# Exits 77 (skipped) when xvfb-run, xdotool, xclip or python3 is missing.
set -euo pipefail

tool=${1:?usage: pasteform_xvfb.sh PASTEFORM}
for t in xvfb-run Xvfb xdotool xclip python3; do
  if ! command -v "$t" >/dev/null 2>&1; then
    echo "SKIP: $t is not installed"
    exit 77
  fi
done

# Under a fresh virtual server whose frame buffer is readable as a file.
if [ -z "${PASTEFORM_XVFB_INNER:-}" ]; then
  fb=$(mktemp -d)
  trap 'rm -rf "$fb"' EXIT
  status=0
  PASTEFORM_XVFB_INNER=1 PASTEFORM_FBDIR=$fb LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24 -fbdir $fb" "$0" "$tool" || status=$?
  # xvfb-run ends its X server without waiting for it: nothing of the test
  # outlives it.
  until=$((SECONDS + 10))
  while pgrep -f -- "-fbdir $fb" >/dev/null && [ $SECONDS -lt $until ]; do sleep 0.1; done
  exit $status
fi

work=$(mktemp -d)
app=""
cleanup() {
  # Ended before the test is: nothing of it outlives the test.
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/pasteform_session.sh"

printf 'kod\tpole\r\n11\ta\tb\r\n\r\n22\tc\td\r\n' | xclip -selection clipboard -i

open_pasteform "$tool"

# The form takes the clicks and keys that follow after the paste, in the
# order they come (it reads the clipboard before it handles them).
xdotool mousemove $(centre Tl_Vlozit) click 1
# Typing at the end of line 2, then č through the dead caron.
xdotool mousemove $(cell 3 2) click 1
xdotool key End
xdotool type --delay 50 x
# With a layout that has the dead caron on a key of its own, xdotool does not
# remap a spare key for it, which the form can read back too late when the
# machine is busy.
if command -v setxkbmap >/dev/null 2>&1; then setxkbmap -layout cz; fi
xdotool key dead_caron c
if command -v setxkbmap >/dev/null 2>&1; then setxkbmap -layout us; fi
# A column block of two cells on lines 1 and 2, copied.
xdotool key ctrl+Home ctrl+shift+c shift+Right shift+Right shift+Down ctrl+c
# The copy is done once the block's own type is offered (a loaded machine is slow).
until=$((SECONDS + 60))
while [ $SECONDS -lt $until ]; do
  xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q 'PlainEdit Control Block Type' && break
  sleep 0.1
done

targets=$(xclip -selection clipboard -o -t TARGETS)
echo "$targets" | grep -qx 'application/x-sorvamet-PlainEdit Control Block Type' ||
  fail "no block type among the targets: $targets"
echo "$targets" | grep -qE '^(UTF8_STRING|text/plain)' || fail "no plain text among the targets: $targets"
[ "$(xclip -selection clipboard -o)" = $'ko\r\n11' ] || fail "plain text: $(xclip -selection clipboard -o | od -c)"
block=$(xclip -selection clipboard -o -t 'application/x-sorvamet-PlainEdit Control Block Type' | od -An -tx1 | tr -d ' \n')
case "$block" in
  026b6f0d0a313100*) ;;
  *) fail "block bytes: $block (mode 2, the text, 0 expected)" ;;
esac

# The screenshot, taken five times over a second and a half: the caret
# blinks at the desktop's rate, so it is shown in some shots and not in others.
# The mouse pointer goes out of the way first: it stands where the caret is.
xdotool mousemove 0 0
for n in 1 2 3 4 5; do
  sleep 0.3
  cp "$PASTEFORM_FBDIR/Xvfb_screen0" "$work/shot$n.xwd"
done
python3 - "$mx" "$my" "$cw" "$rh" "$gw" "$work"/shot?.xwd <<'PY'
import struct, sys

def load(path):
    data = open(path, 'rb').read()
    h = struct.unpack('>25I', data[:100])
    header_size, width, height = h[0], h[4], h[5]
    bpp, bpl, ncolors = h[11], h[12], h[19]
    assert bpp == 32, bpp
    start = header_size + ncolors * 12
    little = h[7] == 0  # byte order
    def px(x, y):
        o = start + y * bpl + x * 4
        v = struct.unpack('<I' if little else '>I', data[o:o + 4])[0]
        return (v >> 16) & 255, (v >> 8) & 255, v & 255
    return px

mx, my, cw, rh, gw = map(int, sys.argv[1:6])
shots = [load(p) for p in sys.argv[6:]]
shot1 = shots[0]
dark = lambda c: sum(c) < 300
def ink(px, x0, y0, w, h, test=dark):
    return any(test(px(x, y)) for y in range(y0, y0 + h) for x in range(x0, x0 + w))
def cell(col, row):
    return mx + gw + 2 + (col - 1) * cw, my + (row - 1) * rh
problems = []
for row in (1, 2, 4):
    if not ink(shot1, mx, my + (row - 1) * rh, gw - 3, rh):
        problems.append('no line number on row %d' % row)
if ink(shot1, mx, my + 4 * rh, gw - 3, 3 * rh):
    problems.append('line numbers below the text')
# Line 1 "kod<tab>pole": the tab's sign in cells 4..8 and the pilcrow after pole.
x, y = cell(4, 1)
if not ink(shot1, x, y, 5 * cw, rh):
    problems.append('no tab sign')
x, y = cell(13, 1)
if not ink(shot1, x, y, cw, rh):
    problems.append('no pilcrow after line 1')
# The column block: cells 1..2 of rows 1 and 2 in a selection colour (not
# white, not black), cell 4 of row 2 not.
def coloured(c):
    return not dark(c) and min(c) < 200 and max(c) - min(c) > 40
for col, row in ((1, 1), (2, 2)):
    x, y = cell(col, row)
    if not coloured(shot1(x + 1, y + 1)):
        problems.append('cell %d,%d not selected: %s' % (col, row, shot1(x + 1, y + 1)))
x, y = cell(5, 2)
if coloured(shot1(x + 1, y + 1)):
    problems.append('cell 5,2 selected')
# The caret blinks: some pixel of the text area differs between the shots.
x0, y0 = cell(1, 1)
if not any(shot1(x, y) != other(x, y) for other in shots[1:]
           for y in range(y0, y0 + 3 * rh) for x in range(x0, x0 + 6 * cw)):
    problems.append('no blinking caret')
if problems:
    print('FAIL: screenshot: ' + '; '.join(problems), file=sys.stderr)
    sys.exit(1)
PY

# Titles come from the first line's items only: the third column has none.
convert_and_check $'|pole_1|pole_2|\n1|kod|pole|\n2|11|a|bxč\n3|22|c|d'
echo "pasteform: clipboard, editing, screenshot and grid as expected"
