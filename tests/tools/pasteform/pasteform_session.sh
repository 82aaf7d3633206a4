# Sourced by the scripts that drive the paste form on an X server. Needs
# $work and fail; the program's process is $app.

# Starts PASTEFORM over a new data file in $work and waits until the form
# has written the places of its parts. Sets mx, my (the memo's text area),
# cw, rh (its cell width and row height) and gw (its gutter width).
open_pasteform() {
    "$1" --data "$work/data.xml" --geometry "$work/geometry" >"$work/grid" 2>"$work/stderr" &
    app=$!
    local until=$((SECONDS + ${STATE_TIMEOUT:-60}))
    while [ ! -s "$work/geometry" ] && [ $SECONDS -lt $until ] && kill -0 "$app" 2>/dev/null; do sleep 0.1; done
    [ -s "$work/geometry" ] || fail "the paste form did not open: $(cat "$work/stderr")"
    mx=$(geo Memo1 2); my=$(geo Memo1 3); cw=$(geo Memo1 6); rh=$(geo Memo1 7); gw=$(geo Memo1 8)
}

# name x y width height [cell width, row height, gutter width]
geo() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$work/geometry"; }
centre() { echo $(( $(geo "$1" 2) + $(geo "$1" 4) / 2 )) $(( $(geo "$1" 3) + $(geo "$1" 5) / 2 )); }
# The middle of cell COLUMN of LINE of the memo (both 1-based).
cell() { echo $(( mx + gw + 2 + ($1 - 1) * cw + cw / 2 )) $(( my + ($2 - 1) * rh + rh / 2 )); }

# "Spustit konverzi", then the form closes; its grid must be EXPECTED (one
# row a line, cells separated by '|').
convert_and_check() {
    # The form takes the click, then the key, in the order they come.
    xdotool mousemove $(centre Tl_Konverze) click 1
    xdotool key Escape
    local until=$((SECONDS + ${STATE_TIMEOUT:-60}))
    while kill -0 "$app" 2>/dev/null && [ $SECONDS -lt $until ]; do sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the paste form did not close"
    wait "$app" || true
    app=""
    local grid
    grid=$(cat "$work/grid")
    [ "$grid" = "$1" ] || fail "grid:"$'\n'"$grid"$'\n'"expected:"$'\n'"$1"
}
