#!/bin/bash
# The spreadsheet paste form's editor under the US and then the Czech
# layout, driven by physical keys: Ctrl+Shift+digit sets a bookmark and
# Ctrl+digit goes back to it on both layouts (on the Czech one the key 1
# types "+" and the key 2 "ě"); Ctrl with ";" , "-" or the Czech "ů" types
# nothing; plain keys and AltGr type what the layout gives. The memo's lines
# come back as the grid the form converts them to.
# Usage: pasteform_keys.sh PASTEFORM
set -u
PASTEFORM=$1
. "$(dirname "$0")/session.sh"
. "$(dirname "$0")/../tools/pasteform/pasteform_session.sh"

layout us
open_pasteform "$PASTEFORM"
xdotool mousemove $(cell 1 1) click 1

# US: "ab", "cd", "ef"; bookmark 1 after "a", back to it from the end and "X";
# bookmark 5 after "X", back to it from line 2 and "Y", then the key 2.
xdotool type --delay 30 ab
xdotool key Return
xdotool type --delay 30 cd
xdotool key Return
xdotool type --delay 30 ef
xdotool key ctrl+Home Right ctrl+shift+$kKey1 ctrl+End ctrl+$kKey1
xdotool type X
xdotool key ctrl+$kKeySemicolon ctrl+shift+$kKey5 Down End ctrl+$kKey5
xdotool type Y
xdotool key $kKey2 ctrl+$kKeyMinus ctrl+shift+$kKeyMinus

# Czech, on line 2: the same with the keys 2 and 6, the key 2 types "ě",
# AltGr+V "@".
layout cz
xdotool key Down Home Right ctrl+shift+$kKey2 ctrl+End ctrl+$kKey2
xdotool type X
xdotool key ctrl+$kKeySemicolon ctrl+shift+$kKey6 ctrl+Home ctrl+$kKey6
xdotool type Y
xdotool key $kKey2 ISO_Level3_Shift+$kKeyV ctrl+$kKeyMinus ctrl+shift+$kKeyMinus

convert_and_check $'|pole_1\n1|aXY2b\n2|cXYě@d\n3|ef'
echo "ok"
