#!/bin/bash
# The designer of zddesign --gui pauses a script run at a breakpoint, on a
# desktop with a window manager (openbox), driven by xdotool: at each stop
# the designer stands above the run's preview and has the keyboard, and so
# does every window opened while the run waits there or steps on: the
# evaluate window (an expression typed and evaluated), the watch window's
# dialog, the designer's find dialog and its message, the script's message
# and the script's own modal form. F9 lets the run go on to its end in its
# preview, which is in front with the keyboard again; Escape closes it and
# the designer has the keyboard back. The window manager's view
# (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW) is the judge; zddesign
# --dump-code names the program's windows and the debugger's state.
# Usage: debug_session.sh ZDDESIGN TEMPLATE. Exit 77 (skipped) without the
# tools, except under CI (CI=true), where a missing tool fails the test.
set -u
ZDDESIGN=$1
TEMPLATE=$2
XVFB_SCREEN=1920x1200x24
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool
. "$(dirname "$0")/../tools/zddesign/codestate.sh"

# The template's script: line 5 "  X := X + 1;" (X is 41 there), 6
# "  ShowMessage('Ahoj');", 9 "  F.ShowModal;", 10 "  F.Free;".
cp "$TEMPLATE" "$work/skript.zd3"
"$ZDDESIGN" --gui --dump-geometry "$work/geom.txt" --dump-code "$work/state.txt" "$work/skript.zd3" &
app=$!
open_code_page

# The X window of the program's window NAME ("-": one without a name,
# found by its TITLE), in hex as the window manager lists it.
xid() {
    local id
    id=$(awk -v n="$1" -v t="${2:-}" '$1 == "window" && $3 == n && (t == "" || index($0, t)) { print $2; exit }' \
        "$work/state.txt")
    [ -n "$id" ] && printf '0x%x\n' "$id"
}
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'; }
# Whether window NAME [TITLE] is mapped, on top of every other window, above
# the run's preview, and active for the window manager.
on_top() {
    local id preview top
    id=$(xid "$@") || return 1
    preview=$(xid zdPreviewDialog) || return 1
    top=$(stacking | awk '{ print $NF }')
    [ "$top" = "$id" ] && [ "$(active)" = "$id" ] && [ "$id" != "$preview" ]
}
describe() {
    echo "stacking (bottom first): $(stacking)"
    echo "active: $(active)"
    grep -E '^(window|debug)' "$work/state.txt"
}
# Waits until window NAME [TITLE] is on top and active (a state held for a
# moment on end: a late raise of another window would undo it).
wait_on_top() {
    local what=$1 end=$((SECONDS + STATE_TIMEOUT)) held=0
    shift
    while [ $held -lt 3 ]; do
        if on_top "$@"; then held=$((held + 1)); else held=0; fi
        if [ $SECONDS -ge $end ]; then
            describe
            fail "$what is not on top with the keyboard"
        fi
        kill -0 "$app" 2>/dev/null || fail "zddesign ended"
        sleep 0.1
    done
}
# A stop at LINE: the designer above the preview, with the keyboard.
wait_pause() {
    wait_state "^debug paused $1\$"
    wait_on_top "the designer paused at line $1" zdDesignerForm
}

# F5 on line 5, then F9.
read -r lx ly < <(echo $((cx + gutter + cellw)) $((cy + 4 * cellh + cellh / 2)))
xdotool mousemove "$lx" "$ly" click 1
wait_state '^caret [0-9]+ 5$'
xdotool key F5
wait_state '^breakpoints 5$'
xdotool key F9
wait_state '^window [0-9]+ zdPreviewDialog '
wait_pause 5

# Ctrl+F7: the expression typed goes into the evaluate window.
xdotool key ctrl+F7
wait_on_top "the evaluate window" zdEvaluateForm
xdotool key ctrl+a
xdotool type --delay 20 'X * 2'
xdotool key Return
wait_state '^result 82$'
xdotool key Escape
wait_pause 5

# The watch window's "Add Watch".
read -r bx by bw bh < <(awk '$1 == "AddB" { print $2, $3, $4, $5; exit }' "$work/geom.txt")
[ -n "${bx:-}" ] || fail "no Add Watch button in the geometry"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
wait_on_top "the watch's evaluate window" zdEvaluateForm
xdotool type --delay 20 'X'
xdotool key Return
wait_state '^watch X: 41$'
xdotool mousemove "$lx" "$ly" click 1
wait_pause 5

# The designer's find dialog, and its message that the text is not there.
xdotool key ctrl+f
wait_on_top "the find dialog" zdSearchDialog
xdotool type --delay 20 'nikde'
xdotool key Return
wait_on_top "the designer's message" MessageBox
xdotool key Return
wait_pause 5

# The script's message, as the run steps over it.
xdotool key F8
wait_pause 6
xdotool key F8
wait_on_top "the script's message" MessageBox
wait_state '^message Ahoj$'
xdotool key Return
wait_pause 7

# The script's own modal form.
xdotool key F8
wait_pause 8
xdotool key F8
wait_pause 9
xdotool key F8
wait_on_top "the script's form" - 'Formular skriptu'
xdotool key alt+F4
wait_pause 10

# The run goes on to its end in the preview, in front with the keyboard.
xdotool key F9
wait_state '^debug shown$'
preview=$(xid zdPreviewDialog)
wait_until "the preview in front with the keyboard after the run" \
    test "$(stacking | awk '{ print $NF }')" = "$preview" -a "$(active)" = "$preview"
xdotool key Escape
wait_state '^debug idle$'
designer=$(xid zdDesignerForm)
wait_until "the designer with the keyboard back" test "$(active)" = "$designer"

kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=
echo "ok"
