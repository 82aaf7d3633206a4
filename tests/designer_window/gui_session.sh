#!/bin/bash
# The designer window under Xvfb, driven by xdotool through the rectangles
# zddesign --gui --dump-geometry writes: the band menu inserts a report
# title, the barcode category inserts a barcode on the workspace (its
# editor, which opens then, is closed with Escape), Ctrl+S
# saves and Alt+X closes. The screenshot's workspace must hold a barcode
# zbarimg decodes, and the saved template must hold both objects.
# Screenshots of the window right after opening and after saving are
# compared with the references in data/ (ImageMagick "compare", pixels
# further apart than 10 % counted, at most 0.3 % of the window may differ).
# The window has a fixed size, the fonts are only DejaVu and Liberation
# (a fontconfig file of its own) and the caret does not blink.
# UPDATE_REFERENCE=1 writes the references from this build instead.
# Usage: gui_session.sh ZDDESIGN TEMPLATE. Exit 77 (skipped) without the tools,
# except under CI (CI=true), where a missing tool fails the test.
set -u
ZDDESIGN=$1
TEMPLATE=$2
REFDIR=$(cd "$(dirname "$0")" && pwd)/data
XVFB_SCREEN=1280x1000x24
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool zbarimg import convert compare identify

cp "$TEMPLATE" "$work/label.zd3"
# Only the fonts the references were drawn with.
fontdirs=
for d in /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/liberation2; do
    [ -d "$d" ] && fontdirs="$fontdirs<dir>$d</dir>"
done
compare_shots=1
if [ ! -d /usr/share/fonts/truetype/dejavu ]; then
    [ "${CI:-}" = true ] && { echo "FAIL: no DejaVu fonts"; exit 1; }
    compare_shots=0
    echo "no DejaVu fonts: screenshots not compared"
fi
mkdir -p "$work/fccache"
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  $fontdirs
  <cachedir>$work/fccache</cachedir>
  <match target="pattern"><edit name="family" mode="append"><string>DejaVu Sans</string></edit></match>
</fontconfig>
EOF
export FONTCONFIG_FILE="$work/fonts.conf"
# The same look wherever it runs: style, scale and font resolution fixed.
export QT_STYLE_OVERRIDE=Fusion QT_SCALE_FACTOR=1 QT_FONT_DPI=96 QT_QPA_PLATFORMTHEME=
unset QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_SCREEN_SCALE_FACTORS
"$ZDDESIGN" --gui --window-size 1200x900 --dump-geometry "$work/geom.txt" "$work/label.zd3" &
app=$!

rect() { awk -v n="$1" '$1 == n { print $2, $3, $4, $5; found = 1; exit } END { exit !found }' "$work/geom.txt" 2>/dev/null; }
shown() { rect "$1" >/dev/null; }
gone() { ! rect "$1" >/dev/null; }
wait_until "the designer window" shown Workspace
. "$(dirname "$0")/../tools/zddesign/placed.sh"
wait_placed 1200x900
# The window's picture, cut from the screen at its rectangle once it has
# painted.
shot() {
    local x y w h
    read -r x y w h < <(rect zdDesignerForm) || fail "no window"
    settled_shot "$work/root.png"
    convert "$work/root.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/$1.png"
}
check_shot() {
    [ "$compare_shots" = 1 ] || return 0
    local ref="$REFDIR/$1.png"
    if [ -n "${UPDATE_REFERENCE:-}" ]; then
        cp "$work/$1.png" "$ref"
        echo "reference $ref written"
        return 0
    fi
    [ -f "$ref" ] || fail "no reference $ref"
    local size refsize
    size=$(identify -format '%wx%h' "$work/$1.png")
    refsize=$(identify -format '%wx%h' "$ref")
    [ "$size" = "$refsize" ] || fail "$1 is $size, its reference $refsize"
    local diff limit
    diff=$(compare -metric AE -fuzz 10% "$ref" "$work/$1.png" "$work/$1-diff.png" 2>&1 >/dev/null)
    diff=$(awk -v d="$diff" 'BEGIN { printf "%d", d + 0 }')
    limit=$(awk -v s="$size" 'BEGIN { split(s, a, "x"); printf "%d", a[1] * a[2] * 3 / 1000 }')
    echo "$1: $diff pixels differ (limit $limit)"
    [ "$diff" -le "$limit" ] || fail "$1 differs from its reference in $diff pixels"
}
click() {
    local x y w h
    read -r x y w h < <(rect "$1") || fail "no widget $1"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
# Clicks the button that opens Menu, chooses its first item with the keys
# once it is open, and waits for it to close.
choose_first() {
    click "$1"
    wait_until "the menu $2" shown "$2"
    xdotool key Down Return
    wait_until "the menu $2 to close" gone "$2"
}

# A fixed place for the pointer, away from the window's controls.
xdotool mousemove 1250 980
shot designer_open
check_shot designer_open

choose_first BandsB BandsPopup
choose_first Cat_Barcode ObjectsPopup
read -r wx wy ww wh < <(rect Workspace) || fail "no workspace"
# A dragged rectangle gives the barcode room for its bars.
xdotool mousemove $((wx + 20)) $((wy + 60)) sleep 0.2 mousedown 1 sleep 0.2 \
    mousemove $((wx + 120)) $((wy + 120)) sleep 0.2 mousemove $((wx + 320)) $((wy + 180)) sleep 0.2 mouseup 1
# The designer opens the new barcode's editor (its option is on by
# default): Escape closes it, keeping the barcode as it was put down.
wait_until "the barcode editor" shown zdBarcodeEditorForm
xdotool key Escape
wait_until "the barcode editor to close" gone zdBarcodeEditorForm
# A save writes a new file and renames it over the old one.
saved_before=$(stat -c %i "$work/label.zd3")
changed() { [ "$(stat -c %i "$work/label.zd3")" != "$saved_before" ]; }
xdotool key ctrl+s
wait_until "the template saved" changed
xdotool mousemove 1250 980
shot designer_saved
check_shot designer_saved

cp "$work/root.png" "$work/shot.png"
# The visible part of the workspace: the scroll box around it cuts it.
read -r sx sy sw sh < <(rect ScrollBox) || fail "no scroll box"
x0=$(( wx > sx ? wx : sx )); y0=$(( wy > sy ? wy : sy ))
x1=$(( wx + ww < sx + sw ? wx + ww : sx + sw )); y1=$(( wy + wh < sy + sh ? wy + wh : sy + sh ))
convert "$work/shot.png" -crop "$(( x1 - x0 < 700 ? x1 - x0 : 700 ))x$(( y1 - y0 ))+${x0}+${y0}" +repage "$work/crop.png"
decoded=$(zbarimg -q "$work/crop.png") || fail "zbarimg decodes nothing on the workspace"
echo "decoded: $decoded"

xdotool key alt+x
wait_exit

grep -q 'TzdReportTitle' "$work/label.zd3" || fail "no report title saved"
grep -q 'TzdBarCodeView' "$work/label.zd3" || fail "no barcode saved"
echo "ok"
