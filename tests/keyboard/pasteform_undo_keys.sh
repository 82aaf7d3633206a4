#!/bin/bash
# Block indent and its undo in the spreadsheet paste form's editor, with
# real keys under the US and then the Czech layout (where Z and Y trade
# places): 2,000 pasted lines indented with Ctrl+Shift+I come back whole
# with one Ctrl+Z, the restored selection and Ctrl+A copy the whole text,
# not a column of it, and Delete after Ctrl+A leaves nothing behind; the
# undo of Ctrl+Shift+U gives back the selection the user made, too.
# Usage: pasteform_undo_keys.sh PASTEFORM
set -u
PASTEFORM=$1
. "$(dirname "$0")/session.sh" xclip
. "$(dirname "$0")/../tools/pasteform/pasteform_session.sh"

# The clipboard's text once the form has put TEXT there (CR LF kept).
clipboard_is() {
    local until=$((SECONDS + STATE_TIMEOUT))
    while [ $SECONDS -lt $until ]; do
        [ "$(xclip -selection clipboard -o 2>/dev/null | od -An -c)" = "$(printf '%s' "$1" | od -An -c)" ] && return 0
        sleep 0.1
    done
    fail "$2: the clipboard holds $(xclip -selection clipboard -o 2>/dev/null | head -c 200 | od -c | head -5)"
}

text=$(for i in $(seq 2000); do printf '%d\ta\r\n' "$i"; done)
text=${text%$'\r'}
printf '%s' "$text" | xclip -selection clipboard -i

layout us
open_pasteform "$PASTEFORM"
xdotool mousemove $(centre Tl_Vlozit) click 1
xdotool mousemove $(cell 1 1) click 1
printf 'none' | xclip -selection clipboard -i
xdotool key ctrl+Home ctrl+shift+End ctrl+shift+i ctrl+z ctrl+Home ctrl+a ctrl+c
clipboard_is "$text" "US: Ctrl+A after the undo of 2,000 lines"

layout cz
printf 'none' | xclip -selection clipboard -i
xdotool key ctrl+Home ctrl+shift+End ctrl+shift+i ctrl+z ctrl+c
clipboard_is "$text" "Czech: the selection the undo restored"

# Two lines selected from the middle of the first, Ctrl+Shift+U, Ctrl+Z:
# the selection comes back as the user made it, not as a column block, so
# Ctrl+C copies its text (no padded rectangle) and Delete joins the lines.
xdotool key ctrl+a Delete
xdotool type --delay 30 '        ab'
xdotool key Return
xdotool type --delay 30 cdefg
printf 'none' | xclip -selection clipboard -i
xdotool key ctrl+Home Right Right Right Right shift+Down shift+End ctrl+shift+u ctrl+z ctrl+c
clipboard_is $'    ab\r\n        cdefg' "Czech: the selection the undo of an unindent restored"
printf 'none' | xclip -selection clipboard -i
xdotool key Delete ctrl+a ctrl+c
clipboard_is '    ' "Czech: Delete after the undo of an unindent"

xdotool key ctrl+a Delete
xdotool type --delay 30 xy

convert_and_check $'|pole_1\n1|xy'
echo "ok"
