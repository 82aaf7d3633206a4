#!/usr/bin/env bash
# pasteform_rows.sh PASTEFORM
#
# The paste form's memo draws every row that fits its window, on a desktop
# with a window manager: after 300 pasted lines and Ctrl+Home the last row
# that fits whole shows its line number and its text on the screen (the last
# rows of the memo were left blank), and letters typed on that row show
# there and reach the grid that "Spustit konverzi" makes.
# Exits 77 (skipped) without the tools, except under CI (CI=true).
set -u
pasteform=${1:?usage: pasteform_rows.sh PASTEFORM}
. "$(dirname "$0")/../xvfb_session.sh" xdotool xclip import convert compare
. "$(dirname "$0")/pasteform_session.sh"

count=300
text=$(for i in $(seq "$count"); do printf 'r%d\ta\r\n' "$i"; done)
printf '%s' "$text" | xclip -selection clipboard -i
open_pasteform "$pasteform"
last=$(( $(geo Memo1 5) / rh )) # the last row that fits whole
[ "$last" -gt 20 ] || fail "the memo shows only $last rows"

shot() { import -window root "$work/$1.png" || fail "no screenshot"; }
# Whether screenshot SHOT has a dark pixel in the rectangle x y w h.
ink() { [ "$(convert "$work/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:minima<0.4]' info:)" = 1 ]; }
# Row R's line number, and its cells C0 .. C1 (1-based, C1 excluded) less a
# pixel on each side, where the caret never stands.
number() { echo "$mx" $(( my + ($1 - 1) * rh )) $(( gw - 3 )) "$rh"; }
cells() { echo $(( mx + gw + 2 + ($2 - 1) * cw + 2 )) $(( my + ($1 - 1) * rh )) $(( ($3 - $2) * cw - 4 )) "$rh"; }
# Waits until row R shows its number and its first cells.
wait_row() {
    local until=$((SECONDS + 45))
    while [ "$SECONDS" -lt "$until" ]; do
        shot rows
        ink rows $(number "$1") && ink rows $(cells "$1" 1 4) && return 0
        sleep 0.1
    done
    fail "$2"
}

xdotool mousemove $(centre Tl_Vlozit) click 1
wait_row 1 "the pasted lines do not show"
xdotool mousemove $(cell 1 1) click 1
xdotool key ctrl+Home
wait_row "$last" "row $last, the last of the $last rows that fit, is not drawn"
# Cells 2 and 3 of that row hold "$last" (r$last); typed letters before it
# put "YZ" there.
cp "$work/rows.png" "$work/before.png"
xdotool mousemove $(cell 1 "$last") click 1
xdotool type --delay 30 XYZ
changed=
until=$((SECONDS + 45))
while [ "$SECONDS" -lt "$until" ]; do
    shot after
    read -r x y w h < <(cells "$last" 2 4)
    diff=$(compare -metric AE <(convert "$work/before.png" -crop "${w}x${h}+$x+$y" +repage png:-) \
        <(convert "$work/after.png" -crop "${w}x${h}+$x+$y" +repage png:-) null: 2>&1)
    [ "${diff%% *}" != 0 ] && changed=1 && break
    sleep 0.1
done
[ -n "$changed" ] || fail "the letters typed on row $last do not show"
ink after $(cells "$last" 1 4) || fail "row $last is blank after typing"

expected='|pole_1|pole_2'
for i in $(seq "$count"); do
    if [ "$i" = "$last" ]; then expected+=$'\n'"$i|XYZr$i|a"; else expected+=$'\n'"$i|r$i|a"; fi
done
convert_and_check "$expected"
echo "pasteform: all $last rows that fit are drawn, and typing on the last one shows"
