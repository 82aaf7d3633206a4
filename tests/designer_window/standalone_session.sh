#!/bin/bash
# The standalone designer (zddesign) under Xvfb with a window manager,
# driven by xdotool through the rectangles zddesign --dump-geometry keeps
# up to date: a template holding a check box opens and saves with it (the
# tool knows the classes the program knows), and the designer's options
# offer the startup screen switch ("Zobrazit uvítací obrazovku"), which
# belongs to the standalone designer.
# Usage: standalone_session.sh ZDDESIGN TEMPLATE. Exit 77 (skipped) without
# the tools, except under CI (CI=true), where a missing tool fails the test.
set -u
ZDDESIGN=$1
TEMPLATE=$2
XVFB_SCREEN=1280x1000x24
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool

cp "$TEMPLATE" "$work/label.zd3"
"$ZDDESIGN" --gui --window-size 1200x900 --dump-geometry "$work/geom.txt" "$work/label.zd3" >"$work/out.txt" 2>&1 &
app=$!

. "$(dirname "$0")/zddesign_rects.sh"

wait_rect Workspace
wait_until "the designer to have the keyboard" app_active
wait_placed 1200x900
# A load that failed would have left an empty report (and said so).
rect MessageBox >/dev/null 2>&1 && fail "a message: $(cat "$work/out.txt")"
change_and_save "$work/label.zd3"
grep -q 'Name="CheckBox1"' "$work/label.zd3" || fail "the check box was not kept"

click ViewMenu
click OptionsCmd
wait_rect TzdOptionsEditor
wait_rect StartupCB
echo "options: $(rect StartupCB)"
xdotool key Escape
wait_until "the options to close" gone TzdOptionsEditor

xdotool key alt+x
wait_exit
echo "ok"
