# Sourced by the scripts that drive a program on a virtual X server of
# their own: a work folder ($work, removed at the end unless KEEP_WORK is
# set), fail, missing (a missing tool skips the test with 77, or fails it
# when CI=true) and the server, on a display it picks itself, with DISPLAY,
# XDG_CONFIG_HOME and QT_QPA_PLATFORM set for the program. The cleanup
# kills $app, the program the script starts.
# Usage: . xvfb_session.sh TOOL...   (the tools needed besides Xvfb;
# XVFB_SCREEN, if set, is the screen as Xvfb takes it: 1280x1024x24)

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

for tool in Xvfb "$@"; do
    command -v "$tool" >/dev/null || missing "no $tool"
done

# The server writes its display number once it listens.
Xvfb -displayfd 1 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -dpi 96 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "the virtual X server did not start"
export DISPLAY=":$(head -n 1 "$work/display")" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    LANG=C.UTF-8 LC_ALL=C.UTF-8
