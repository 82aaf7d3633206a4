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

layout us
"$PASTEFORM" --data "$work/data.xml" --geometry "$work/geometry" >"$work/grid" 2>"$work/stderr" &
app=$!
for _ in $(seq 300); do [ -s "$work/geometry" ] && break; sleep 0.1; done
[ -s "$work/geometry" ] || fail "the paste form did not open: $(cat "$work/stderr")"

geo() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$work/geometry"; }
centre() { echo $(( $(geo "$1" 2) + $(geo "$1" 4) / 2 )) $(( $(geo "$1" 3) + $(geo "$1" 5) / 2 )); }
xdotool mousemove $(( $(geo Memo1 2) + $(geo Memo1 8) + 4 )) $(( $(geo Memo1 3) + 4 )) click 1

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

xdotool mousemove $(centre Tl_Konverze) click 1
sleep 0.3
xdotool key Escape
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app"
app=
expected=$'|pole_1\n1|aXY2b\n2|cXYě@d\n3|ef'
grid=$(cat "$work/grid")
[ "$grid" = "$expected" ] || fail "grid:"$'\n'"$grid"$'\n'"expected:"$'\n'"$expected"
echo "ok"
