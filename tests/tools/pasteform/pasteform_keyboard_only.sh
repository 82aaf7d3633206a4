#!/usr/bin/env bash
# pasteform_keyboard_only.sh PASTEFORM
#
# The spreadsheet paste form with the keyboard alone, on a desktop with a
# window manager, as a user without a mouse would work it: the form opens
# in the memo (Ctrl+V pastes the clipboard there), Shift+Tab twice reaches
# "Spustit konverzi" and Space converts; from the grid Shift+Tab reaches
# "Přenos dat" and Space transfers; Return closes the message, Escape the
# form. The data file must then hold the two records.
# Exits 77 (skipped) without the tools, except under CI (CI=true).
set -u
pasteform=${1:?usage: pasteform_keyboard_only.sh PASTEFORM}
. "$(dirname "$0")/../xvfb_session.sh" xdotool xclip

printf 'K1\ta\nK2\tb\n' | xclip -selection clipboard -i
"$pasteform" --data "$work/data.xml" --geometry "$work/geometry" >"$work/grid" 2>"$work/stderr" &
app=$!
wait_until "the paste form to open" test -s "$work/geometry"
form=
form_shown() { form=$(xdotool search --onlyvisible --name '^Vložení dat Excelu$' | head -n 1); [ -n "$form" ]; }
wait_until "the paste form's window" form_shown
xdotool windowactivate --sync "$form"
form_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$form" ]; }
wait_until "the paste form to have the keyboard" form_active

# The keys go to the form one after another, in the order they are sent.
xdotool key ctrl+v
xdotool key shift+Tab shift+Tab space
xdotool key shift+Tab space
# The message that the transfer is done: the one window besides the two.
box=
message_shown() {
    box=$(xdotool search --onlyvisible --name . | while read -r w; do
        name=$(xdotool getwindowname "$w")
        [ "$name" != "Vložení dat Excelu" ] && [ "$name" != "Sorvamet Pro" ] && echo "$w"
    done | head -n 1)
    [ -n "$box" ]
}
wait_until "a message after Space on \"Přenos dat\" (the keys did not reach it)" message_shown
message_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ]; }
wait_until "the message to have the keyboard" message_active
xdotool key Return
wait_until "the form to have the keyboard back" form_active
xdotool key Escape
wait_exit
grep -q 'kod="K1"' "$work/data.xml" && grep -q 'kod="K2"' "$work/data.xml" ||
    fail "the records did not reach the data file: $(cat "$work/data.xml")"
echo "pasteform: pasted, converted and transferred with the keyboard alone"
