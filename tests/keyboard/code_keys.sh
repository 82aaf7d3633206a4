#!/bin/bash
# The designer's code editor under the US and then the Czech layout, driven
# by physical keys: Ctrl+Shift+digit sets a bookmark, Ctrl+digit goes back
# to it (on the Czech layout the key 1 types "+" and the key 2 "ě"), Ctrl
# with ";" or "-" types nothing, plain keys and AltGr type what the layout
# gives. zddesign --dump-code keeps a state file (caret, lines, bookmarks)
# that the script waits on.
# Usage: code_keys.sh ZDDESIGN TEMPLATE
set -u
ZDDESIGN=$1
TEMPLATE=$2
. "$(dirname "$0")/session.sh"
. "$(dirname "$0")/../tools/zddesign/codestate.sh"

layout us
cp "$TEMPLATE" "$work/script.zd3"
"$ZDDESIGN" --gui --dump-geometry "$work/geom.txt" --dump-code "$work/state.txt" "$work/script.zd3" &
app=$!

open_code_page
# A click in the middle of cell COLUMN of LINE (both 1-based).
click_cell() { xdotool mousemove $((cx + gutter + ($1 - 1) * cellw + cellw / 2)) $((cy + ($2 - 1) * cellh + cellh / 2)) click 1; }

# The script: 1 "// barvy", 2 "var ends: Integer;", 3 "begin",
# 4 "  ends := 42;", 5 "  Memo1.Text := 'abc';", 6 "end."
# US: bookmark 1 on line 4, back to it from line 6; bookmark 5 on line 5;
# the key 2 and Q typed at the start of line 5.
click_cell 3 4
wait_state '^caret 3 4$'
xdotool key ctrl+shift+$kKey1
wait_state '^bookmarks 1:4$'
click_cell 2 6
wait_state '^caret 2 6$'
xdotool key ctrl+$kKey1
wait_state '^caret 1 4$'
xdotool key Down ctrl+$kKeySemicolon ctrl+$kKeyMinus ctrl+shift+$kKey5
wait_state '^bookmarks 1:4 5:5$'
xdotool key $kKey2
xdotool type Q
wait_state '^caret 3 5$'
wait_state "^line 5 2Q  Memo1.Text := 'abc';$"
wait_state '^line 4   ends := 42;$'
wait_state '^line 6 end.$'

# Czech: bookmark 2 on line 3, back to it from line 6; bookmark 6 on line
# 2; the key 2 and AltGr+V typed at the start of line 2.
layout cz
click_cell 3 3
wait_state '^caret 3 3$'
xdotool key ctrl+shift+$kKey2
wait_state '^bookmarks 1:4 2:3 5:5$'
click_cell 2 6
wait_state '^caret 2 6$'
xdotool key ctrl+$kKey2
wait_state '^caret 1 3$'
xdotool key Up ctrl+$kKeySemicolon ctrl+$kKeyMinus ctrl+shift+$kKey6
wait_state '^bookmarks 1:4 2:3 5:5 6:2$'
xdotool key $kKey2 ISO_Level3_Shift+$kKeyV
wait_state '^caret 3 2$'
wait_state '^line 2 ě@var ends: Integer;$'
wait_state '^line 3 begin$'
wait_state '^line 6 end.$'

kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=
echo "ok"
