# Sourced by the keyboard scripts here: checks the tools, starts a virtual
# X server on a free display and switches its layout.
# A missing tool skips the test (exit 77), or fails it when CI=true.

work=$(mktemp -d)
app=
xvfb=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    [ -n "${KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
missing() {
    [ "${CI:-}" = true ] && fail "$* (needed on CI)"
    echo "SKIP: $*"
    exit 77
}

for tool in Xvfb xdotool setxkbmap; do
    command -v "$tool" >/dev/null || missing "no $tool"
done
[ -f /usr/share/X11/xkb/symbols/cz ] || missing "no Czech keyboard layout (xkb-data)"

# The server picks a free display and writes its number once it listens.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "the virtual X server did not start"
export DISPLAY=":$(head -n 1 "$work/display")" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    LANG=C.UTF-8 LC_ALL=C.UTF-8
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
