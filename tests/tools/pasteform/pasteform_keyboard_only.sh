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
for _ in $(seq 300); do [ -s "$work/geometry" ] && break; sleep 0.1; done
[ -s "$work/geometry" ] || fail "the paste form did not open: $(cat "$work/stderr")"
form=$(xdotool search --onlyvisible --name '^Vložení dat Excelu$' | head -n 1)
[ -n "$form" ] || fail "no paste form window"
xdotool windowactivate --sync "$form"

xdotool key ctrl+v
sleep 0.3
xdotool key shift+Tab shift+Tab space
sleep 0.5
xdotool key shift+Tab space
# The message that the transfer is done: the one window besides the two.
box=
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name . | while read -r w; do
        name=$(xdotool getwindowname "$w")
        [ "$name" != "Vložení dat Excelu" ] && [ "$name" != "Sorvamet Pro" ] && echo "$w"
    done | head -n 1)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no message after Space on \"Přenos dat\": the keys did not reach it"
xdotool key Return
sleep 0.3
xdotool key Escape
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || true
app=
grep -q 'kod="K1"' "$work/data.xml" && grep -q 'kod="K2"' "$work/data.xml" ||
    fail "the records did not reach the data file: $(cat "$work/data.xml")"
echo "pasteform: pasted, converted and transferred with the keyboard alone"
