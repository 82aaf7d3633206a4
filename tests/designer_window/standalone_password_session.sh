#!/bin/bash
# The standalone designer (zddesign) opens an encrypted template as the
# program does: the password form ("Heslo") asks for the password, the
# template opens with what it holds, and Ctrl+S saves it encrypted again.
# Under Xvfb with a window manager, driven by xdotool.
# Usage: standalone_password_session.sh ZDDESIGN TEMPLATE. Exit 77 (skipped)
# without the tools, except under CI (CI=true), where a missing tool fails
# the test.
set -u
ZDDESIGN=$1
TEMPLATE=$2
XVFB_SCREEN=1280x1000x24
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool openssl od

password=heslo
# The key is the password's bytes, zero-filled to 16; the text is padded
# with blanks to whole blocks; the initialisation vector is all zero.
key=$(printf '%s' "$password" | od -An -tx1 | tr -d ' \n')
key=$(printf '%-32s' "$key" | tr ' ' 0)
zero_iv=00000000000000000000000000000000
encrypt() {
    local size pad
    cp "$1" "$work/plain"
    size=$(stat -c %s "$work/plain")
    pad=$(( (16 - size % 16) % 16 ))
    [ "$pad" -gt 0 ] && printf "%${pad}s" '' >>"$work/plain"
    printf 'rij' >"$2"
    openssl enc -aes-128-cbc -nopad -K "$key" -iv "$zero_iv" -in "$work/plain" >>"$2" || fail "openssl refused"
}
decrypt() {
    [ "$(head -c 3 "$1")" = rij ] || fail "$1 is not encrypted"
    tail -c +4 "$1" | openssl enc -d -aes-128-cbc -nopad -K "$key" -iv "$zero_iv"
}

encrypt "$TEMPLATE" "$work/secret.zd3"
grep -q 'CheckBox1' "$work/secret.zd3" && fail "the template was not encrypted"

"$ZDDESIGN" --gui --window-size 1200x900 --dump-geometry "$work/geom.txt" "$work/secret.zd3" >"$work/out.txt" 2>&1 &
app=$!

. "$(dirname "$0")/zddesign_rects.sh"

# The password form comes before the designer's window (the template is
# read first); it has the keyboard once the window manager made it active.
form=
password_form() {
    form=$(xdotool search --onlyvisible --name '^Heslo$' 2>/dev/null | head -n 1)
    [ -n "$form" ]
}
wait_until "the password form" password_form
form_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$form" ]; }
wait_until "the password form to have the keyboard" form_active
xdotool type --delay 20 "$password"
xdotool key Return

wait_rect Workspace
wait_until "the designer to have the keyboard" app_active
wait_placed 1200x900
# A template that failed to load would have left an empty report, and said
# so in a message.
rect MessageBox >/dev/null 2>&1 && fail "a message after the password: $(cat "$work/out.txt")"
change_and_save "$work/secret.zd3"
decrypt "$work/secret.zd3" >"$work/saved.xml" 2>/dev/null && grep -q 'Name="CheckBox1"' "$work/saved.xml" ||
    fail "the template was not saved encrypted with what it held"

xdotool key alt+x
wait_exit
echo "ok"
