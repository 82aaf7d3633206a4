#!/bin/bash
# zdpreview's file dialogs speak Czech, as the program's do: on a virtual
# desktop, Ctrl+O in the preview of synthetic pages opens the platform's
# open dialog, whose title is Qt's own text, translated ("Otevřít").
# Usage: zdpreview_dialogs.sh ZDPREVIEW. Exit 77 (skipped) without the
# tools, except under CI (CI=true), where a missing tool fails the test.
set -u
ZDPREVIEW=$1
. "$(dirname "$0")/../xvfb_session.sh" xdotool

"$ZDPREVIEW" --synthetic 2 >"$work/out" 2>&1 &
app=$!
titles() {
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done
}
window_named() {
    local until=$((SECONDS + STATE_TIMEOUT))
    while [ $SECONDS -lt $until ]; do
        win=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    return 1
}
window_named "Náhled" || fail "no preview window: $(cat "$work/out")"
xdotool windowactivate --sync "$win"
xdotool key ctrl+o
window_named "Otevřít" || fail "no Czech open dialog; windows: $(titles | tr '\n' '|')"
xdotool key Escape
echo "zdpreview: the open dialog is Czech"
