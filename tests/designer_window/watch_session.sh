#!/bin/bash
# The standalone designer (zddesign) under Xvfb with a window manager,
# driven by xdotool: on the code page the watch window is docked under the
# editor; dragged away by its title bar it floats and its dock site shrinks
# away. Alt+X closes the designer, which keeps that in its settings. Opened
# again, the designer shows the watch window docked under the editor, as
# high as it was made floating.
# Usage: watch_session.sh ZDDESIGN TEMPLATE. Exit 77 (skipped) without the
# tools, except under CI (CI=true), where a missing tool fails the test.
set -u
ZDDESIGN=$1
TEMPLATE=$2
XVFB_SCREEN=1280x1000x24
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool

cp "$TEMPLATE" "$work/label.zd3"
. "$(dirname "$0")/zddesign_rects.sh"
# On a failure: where the designer had its controls, and what it said.
on_fail() {
    echo "the geometry file had:"
    grep -E '^(zdDesignerForm|PageTabs|zdWatchForm|CodeDockSite|CodeWindow|Focus\.[^ ]*) ' "$work/geom.txt" |
        sed 's/^/  /'
    echo "zddesign said: $(cat "$work/out.txt")"
}

start() {
    rm -f "$work/geom.txt"
    "$ZDDESIGN" --gui --window-size 1200x900 --dump-geometry "$work/geom.txt" "$work/label.zd3" >"$work/out.txt" 2>&1 &
    app=$!
    wait_rect Workspace
    wait_until "the designer to have the keyboard" app_active
    rect MessageBox >/dev/null 2>&1 && fail "a message: $(cat "$work/out.txt")"
    wait_placed 1200x900
    # The code page's tab is the first one.
    local x y h
    read -r x y _ h < <(rect PageTabs)
    xdotool mousemove $((x + 12)) $((y + h / 2)) click 1
    wait_rect zdWatchForm
}
height() { rect "$1" | cut -d' ' -f4; }
high() { [ "$(height "$1")" = "$2" ]; }
# The watch window lies inside its dock site, which has its height.
docked() {
    local wx wy ww wh sx sy sw sh
    read -r wx wy ww wh < <(rect zdWatchForm)
    read -r sx sy sw sh < <(rect CodeDockSite)
    [ "$wx" -ge "$sx" ] && [ "$wy" -ge "$sy" ] && [ $((wx + ww)) -le $((sx + sw)) ] &&
        [ $((wy + wh)) -le $((sy + sh)) ]
}
# Floating: the site is empty, no height left.
floating() { [ "$(height CodeDockSite)" = 0 ] && ! docked; }
below_editor() {
    local ey eh sy
    read -r _ ey _ eh < <(rect CodeWindow)
    read -r _ sy _ _ < <(rect CodeDockSite)
    [ "$sy" -ge $((ey + eh)) ]
}

start
wait_until "the watch window docked" docked
below_editor || fail "the dock site lies at $(rect CodeDockSite), the editor at $(rect CodeWindow)"
[ "$(height CodeDockSite)" -gt 0 ] || fail "the dock site has no height"

# Its title bar, dragged up over the editor and let go there.
read -r x y w _ < <(rect zdWatchForm)
xdotool mousemove $((x + w / 2)) $((y + 6)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x + w / 2 - 20 * step)) $((y + 6 - 40 * step))
done
xdotool mouseup 1
wait_until "the watch window floating" floating
# Made higher floating, as its frame lets the user.
win=$(xdotool search --all --pid "$app" --name '^Watches$' | head -n 1)
[ -n "$win" ] || fail "no floating window of the watches"
xdotool windowsize "$win" 500 170
wait_until "the floating watch window 170 high" high zdWatchForm 170
floated=$(height zdWatchForm)
echo "floating: $(rect zdWatchForm)"

xdotool key alt+x
wait_exit

start
wait_until "the watch window docked again" docked
below_editor || fail "the dock site lies at $(rect CodeDockSite), the editor at $(rect CodeWindow)"
[ "$(height CodeDockSite)" = "$floated" ] ||
    fail "the dock site is $(height CodeDockSite) high, the watch window was $floated high floating"
echo "docked: $(rect CodeDockSite)"

xdotool key alt+x
wait_exit
echo "ok"
