# Sourced by the scripts that click zddesign's named controls through the
# rectangles its --dump-geometry keeps in $work/geom.txt; $app is zddesign,
# its output in $work/out.txt.
. "$(dirname "${BASH_SOURCE[0]}")/../tools/zddesign/placed.sh"

# The rectangle of a named control: "x y w h".
rect() { awk -v n="$1" '$1 == n { print $2, $3, $4, $5; found = 1; exit } END { exit !found }' "$work/geom.txt" 2>/dev/null; }
shown() { rect "$1" >/dev/null; }
gone() { ! rect "$1" >/dev/null; }
# Waits for the named rectangle.
wait_rect() {
    kill -0 "$app" 2>/dev/null || fail "zddesign ended: $(cat "$work/out.txt")"
    wait_until "$1 on the screen" shown "$1"
}
# A save writes a new file and renames it over the old one: saved_since
# FILE MARK holds once FILE is not the one MARK ($(file_mark FILE)) noted.
file_mark() { stat -c %i "$1"; }
saved_since() { [ "$(file_mark "$1")" != "$2" ]; }
# A click in the middle of the named control, once it is there.
click() {
    local x y w h
    wait_rect "$1"
    read -r x y w h < <(rect "$1")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
# Changes the open template FILE (every object one pixel to the right, so
# that Ctrl+S has something to save), saves it with Ctrl+S and waits until
# the file is replaced.
change_and_save() {
    local x y mark
    read -r x y _ _ < <(rect Workspace)
    xdotool mousemove $((x + 5)) $((y + 5)) click 1
    mark=$(file_mark "$1")
    xdotool key ctrl+a ctrl+Right ctrl+s
    wait_until "the template saved" saved_since "$1" "$mark"
}
