# Sourced by the scripts that click zddesign's named controls through the
# rectangles its --dump-geometry keeps in $work/geom.txt; $app is zddesign,
# its output in $work/out.txt.

# The rectangle of a named control: "x y w h".
rect() { awk -v n="$1" '$1 == n { print $2, $3, $4, $5; found = 1; exit } END { exit !found }' "$work/geom.txt"; }
# Waits up to 10 s for the named rectangle.
wait_rect() {
    for _ in $(seq 100); do
        rect "$1" >/dev/null 2>&1 && return 0
        kill -0 "$app" 2>/dev/null || fail "zddesign ended: $(cat "$work/out.txt")"
        sleep 0.1
    done
    fail "no $1 on the screen"
}
# A click in the middle of the named control, once it is there.
click() {
    local x y w h
    wait_rect "$1"
    read -r x y w h < <(rect "$1")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
