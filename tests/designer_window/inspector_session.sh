#!/bin/bash
# The standalone designer (zddesign) under Xvfb with a window manager,
# driven by xdotool: on a template whose dialog page holds Button1, the
# button is clicked and moved down with Ctrl+Down, 33 is typed into its
# Left in the object inspector and Ctrl+S pressed there, without Enter.
# The file then holds Left 33 and the move, as xmllint reads it, and
# Alt+X closes the window without a question (a question would keep it
# open).
# Usage: inspector_session.sh ZDDESIGN TEMPLATE. Exit 77 (skipped) without
# the tools, except under CI (CI=true), where a missing tool fails the test.
set -u
ZDDESIGN=$1
TEMPLATE=$2
XVFB_SCREEN=1280x1000x24
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool xmllint

file="$work/dialog.zd3"
cp "$TEMPLATE" "$file"
"$ZDDESIGN" --gui --window-size 1200x900 --dump-geometry "$work/geom.txt" "$file" >"$work/out.txt" 2>&1 &
app=$!

. "$(dirname "$0")/zddesign_rects.sh"

# The value of Button1's attribute $1 in the file.
saved() { xmllint --xpath "string(//TzdButtonControl[@Name='Button1']/@$1)" "$file"; }
# The inspector's editing line sits on row $1 and has the keyboard.
editing() { shown Focus.Edit1 && [ "$(rect Edit1 | cut -d' ' -f2)" = "$(rect "Inspector.$1" | cut -d' ' -f2)" ]; }

wait_rect Workspace
# Placed at its size (the workspace then stays where it is).
wait_placed 1200x900
wait_until "the designer to have the keyboard" app_active
rect MessageBox >/dev/null 2>&1 && fail "a message: $(cat "$work/out.txt")"
# The dialog page is the template's first page; Button1 lies at (10, 100),
# 75 x 25, on it.
read -r x y _ _ < <(rect Workspace)
xdotool mousemove $((x + 30)) $((y + 110)) click 1
wait_rect Inspected.Button1
xdotool key ctrl+Down
click Inspector.Left
wait_until "the editing line on Left" editing Left
mark=$(file_mark "$file")
xdotool type 33
xdotool key ctrl+s
wait_until "the template saved" saved_since "$file" "$mark"
[ "$(saved Left)" = 33 ] || fail "Left saved as '$(saved Left)', 33 typed"
[ "$(saved Top)" = 101 ] || fail "Top saved as '$(saved Top)', moved to 101"

xdotool key alt+x
wait_exit
echo "ok"
