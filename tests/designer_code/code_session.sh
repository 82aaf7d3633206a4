#!/bin/bash
# The designer's code page under Xvfb, driven by xdotool: Ctrl+E shows the
# PascalScript of the template in colour (a comment and a string in navy, a
# number in green, a keyword in bold text colour), F5 puts a breakpoint on
# the caret's line that the gutter draws as a red disc, and Ctrl+Space after
# "Memo1." lists the memo's members; a node dragged from the data tree is
# dropped where the mouse lets go. zddesign --dump-code keeps a state file
# up to date (tab, editor rectangle, cells, caret, breakpoints, completion
# list); the script waits on that file instead of sleeping. A line joined to
# the one above by Backspace takes its breakpoint and bookmark along.
# Usage: code_session.sh ZDDESIGN TEMPLATE PIXEL_COUNTS. Exit 77 (skipped)
# without the tools, except under CI (CI=true), where a missing tool fails
# the test.
set -u
ZDDESIGN=$1
TEMPLATE=$2
PIXELS=$3
# The designer is laid out for a large screen.
XVFB_SCREEN=1920x1200x24
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool import compare
. "$(dirname "$0")/../tools/zddesign/codestate.sh"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || missing "no python3 PIL"

cp "$TEMPLATE" "$work/script.zd3"
"$ZDDESIGN" --gui --dump-geometry "$work/geom.txt" --dump-code "$work/state.txt" "$work/script.zd3" &
app=$!
open_code_page
[ "$(field cells 7)" = 0 ] && [ "$(field cells 9)" = 0 ] || fail "the editor is scrolled"

# The screen rectangle of COUNT cells from COLUMN of LINE (both 1-based).
cells() { echo $((cx + gutter + ($2 - 1) * cellw)) $((cy + ($1 - 1) * cellh)) $(($3 * cellw)) "$cellh"; }
counts() { /usr/bin/python3 "$PIXELS" "$work/$1" $2; }
count_of() { awk -v k="$1" '{ for (i = 1; i < NF; i += 2) if ($i == k) print $(i + 1) }' <<<"$2"; }
shot() {
    # A paint may still be pending after the state changed.
    settled_shot "$work/$1"
}

# The script: 1 "// barvy", 2 "var ends: Integer;", 3 "begin",
# 4 "  ends := 42;", 5 "  Memo1.Text := 'abc';", 6 "end."
# The gutter of line 4 is counted too, before F5 puts a breakpoint there.
read -r gx gy _ _ < <(cells 4 5 1)
gutter_rect="$cx $gy $gutter $cellh"
shot colours.png
{ read -r comment; read -r number; read -r string; read -r plain; read -r keyword; read -r gutter_before; } \
    < <(counts colours.png "$(cells 1 1 8) $(cells 4 11 2) $(cells 5 17 5) $(cells 4 3 3) $(cells 6 1 3) $gutter_rect")
echo "comment: $comment / number: $number / string: $string / plain end: $plain / keyword end: $keyword"
[ "$(count_of bluish "$comment")" -gt 5 ] || fail "the comment is not navy"
[ "$(count_of greenish "$number")" -gt 5 ] || fail "the number is not green"
[ "$(count_of bluish "$string")" -gt 5 ] || fail "the string is not navy"
for c in "$plain" "$keyword"; do
    [ "$(count_of bluish "$c")" -eq 0 ] && [ "$(count_of greenish "$c")" -eq 0 ] ||
        fail "an identifier or keyword is not in the text colour"
done
pdark=$(count_of dark "$plain")
kdark=$(count_of dark "$keyword")
[ "$pdark" -gt 5 ] || fail "the identifier is not drawn"
# The same letters, bold as a keyword: clearly more ink.
[ $((kdark * 100)) -gt $((pdark * 115)) ] || fail "the keyword end is not bold ($kdark vs $pdark dark pixels)"

# F5 on line 4: a breakpoint drawn as a red disc in the gutter.
[ "$(count_of red "$gutter_before")" -eq 0 ] || fail "a breakpoint before F5"
xdotool mousemove $((gx + cellw / 2)) $((gy + cellh / 2)) click 1
wait_state '^caret 5 4$'
xdotool key F5
wait_state '^breakpoints 4$'
shot breakpoint.png
red=$(count_of red "$(counts breakpoint.png "$gutter_rect")")
echo "breakpoint: $red red pixels"
[ "$red" -gt 40 ] || fail "no red disc in the gutter of line 4"

# "Memo1." on a new line below line 5, then Ctrl+Space.
read -r lx ly _ _ < <(cells 5 30 1)
xdotool mousemove $((lx + 2)) $((ly + cellh / 2)) click 1
wait_state '^caret 30 5$'
xdotool key End Return
wait_state '^caret 3 6$'
xdotool type --delay 50 'Memo1.'
wait_state '^caret 9 6$'
xdotool key ctrl+space
wait_state '^completion shown'
wait_state '^item Text: String$'
wait_state '^item Font:'
read -r px py pw ph < <(awk '$1 == "completion" { print $3, $4, $5, $6 }' "$work/state.txt")
shot completion.png
popup=$(counts completion.png "$px $py $pw $ph")
echo "completion list: $popup"
# The kind word "property" is written in blue.
[ "$(count_of bluish "$popup")" -gt 20 ] || fail "the completion list is not drawn"

# Escape closes the list; the text typed so far stays.
xdotool key Escape
wait_state '^completion hidden$'
wait_state '^caret 9 6$'

# A system variable dragged from the data tree lands where the mouse lets
# go: after "begin" on line 3.
wait_state '^datatree '
read -r tx ty tw th < <(awk '$1 == "datatab" && $2 == 1 { print $3, $4, $5, $6 }' "$work/state.txt")
[ -n "${tx:-}" ] || fail "no variables tab in the data tree"
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 1
wait_state '^datatree 1$'
wait_state '^node [0-9 -]+ Date$'
read -r nx ny nw nh < <(awk '$1 == "node" && $6 == "Date" && NF == 6 { print $2, $3, $4, $5; exit }' "$work/state.txt")
read -r dx dy _ _ < <(cells 3 6 1)
xdotool mousemove $((nx + 8)) $((ny + nh / 2)) mousedown 1
for _ in $(seq 6); do xdotool mousemove_relative 6 0; sleep 0.05; done
for i in 1 2 3; do xdotool mousemove $((dx + 1 + i)) $((dy + cellh / 2)); sleep 0.15; done
xdotool mouseup 1
wait_state '^line 3 begin<Date>$'
echo "dropped: $(grep '^line 3 ' "$work/state.txt")"

# Backspace in column 1 of line 4, which holds the breakpoint and bookmark 2,
# joins it to line 3: its marks go along with its text.
read -r bx by _ _ < <(cells 4 1 1)
xdotool mousemove $((bx + 2)) $((by + cellh / 2)) click 1
wait_state '^caret 1 4$'
xdotool key ctrl+shift+2
wait_state '^bookmarks 2:4$'
xdotool key BackSpace
wait_state '^line 3 begin<Date>  ends := 42;$'
wait_state '^breakpoints 3$'
wait_state '^bookmarks 2:3$'

kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=
echo "ok"
