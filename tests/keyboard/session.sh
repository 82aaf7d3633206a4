# Sourced by the keyboard scripts here: a virtual X server whose layout
# they switch, and the physical keys they press.

. "$(dirname "${BASH_SOURCE[0]}")/../tools/xvfb_session.sh" xdotool setxkbmap
[ -f /usr/share/X11/xkb/symbols/cz ] || missing "no Czech keyboard layout (xkb-data)"
xdotool getmouselocation >/dev/null 2>&1 || fail "no virtual X server at $DISPLAY"

# The server's layout. A running program reads the change in order with the
# keys, but asks the server for the map only then: a script switches again
# only once the program has caught up with the first switch.
layout() {
    setxkbmap -layout "$1" || fail "setxkbmap -layout $1"
    setxkbmap -query | grep -Eq "^layout: +$1\$" || fail "the layout is not $1"
}

# Physical keys by X key code, whatever the layout makes of them.
kKey1=10
kKey2=11
kKey5=14
kKey6=15
kKeyMinus=20
kKeySemicolon=47
kKeyV=55
