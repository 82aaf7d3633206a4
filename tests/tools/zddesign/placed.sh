# Sourced by the scripts that drive zddesign --gui --dump-geometry
# "$work/geom.txt" on a desktop: wait_placed. Needs $work, $app (zddesign)
# and wait_until (xvfb_session.sh).
#
# The window manager places the designer's window after the program asked
# (maximized, as the settings say, or at the size --window-size gives it,
# which zddesign sets once the window is mapped), and the geometry file
# follows a moment later: a rectangle read from the file before then is
# where the control was in the window as it first opened, and a click there
# misses it.

# The place and size of the inside of X window ID, as the X server has it:
# "x y w h".
x_rect() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { if (w == "") exit 1; print x, y, w, h }'
}
# Whether the designer's window is placed: at WxH, or maximized without a
# size, and the geometry file has it where the X server does.
placed() {
    local want=${1:-} r id
    r=$(awk '$1 == "zdDesignerForm" { print $2, $3, $4, $5; found = 1; exit } END { exit !found }' \
        "$work/geom.txt" 2>/dev/null) || return 1
    [ -z "$want" ] || [ "$(echo "$r" | awk '{ print $3 "x" $4 }')" = "$want" ] || return 1
    for id in $(xdotool search --all --pid "$app" --onlyvisible --name . 2>/dev/null); do
        [ "$(x_rect "$id")" = "$r" ] || continue
        [ -n "$want" ] && return 0
        xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_HORZ &&
            xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT && return 0
    done
    return 1
}
# wait_placed [WxH]: waits until the designer's window is placed.
wait_placed() {
    wait_until "the designer's window placed${1:+ at $1} where the geometry file has it" placed "${1:-}"
}
