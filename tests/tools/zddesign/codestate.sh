# Sourced by the scripts that drive zddesign --gui --dump-code
# "$work/state.txt" --dump-geometry "$work/geom.txt": waiting on the state
# file (codestate.h lists its lines) and opening the code page. Needs $work,
# $app (zddesign), fail and wait_until (xvfb_session.sh).
. "$(dirname "${BASH_SOURCE[0]}")/placed.sh"

# Waits for a line of the state file matching an extended regex (for
# STATE_TIMEOUT seconds at most, a guard against a hang).
wait_state() {
    local end=$((SECONDS + ${STATE_TIMEOUT:-60}))
    while [ $SECONDS -lt $end ]; do
        grep -Eq "$1" "$work/state.txt" 2>/dev/null && return 0
        kill -0 "$app" 2>/dev/null || fail "zddesign ended"
        sleep 0.1
    done
    sed 's/^/  state: /' "$work/state.txt"
    fail "waited in vain for: $1"
}
field() { awk -v k="$1" -v n="$2" '$1 == k { print $n; exit }' "$work/state.txt"; }

# Gives the window the keyboard (a click on its status bar, once the window
# is placed) and shows the code page (Ctrl+E). Sets cx and cy (the editor's
# text area on the screen), cellw, cellh and gutter.
open_code_page() {
    wait_state '^tab [0-9]+$'
    wait_placed
    local sx sy sw sh
    read -r sx sy sw sh < <(awk '$1 == "StatusBar" { print $2, $3, $4, $5 }' "$work/geom.txt")
    [ -n "${sx:-}" ] || fail "no status bar in the geometry"
    xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) click 1
    xdotool key ctrl+e
    wait_state '^tab 0$'
    wait_state '^codewindow '
    read -r cx cy _ _ < <(awk '$1 == "codewindow" { print $2, $3, $4, $5 }' "$work/state.txt")
    cellw=$(field cells 2)
    cellh=$(field cells 3)
    gutter=$(field cells 5)
}
