# Sourced by the scripts that drive a program on a virtual desktop of
# their own: a work folder ($work, removed at the end unless KEEP_WORK is
# set), fail, missing (a missing tool skips the test with 77, or fails it
# when CI=true) and the desktop: an X server on a display it picks itself
# with a window manager (openbox) that stacks, decorates and focuses
# windows as a user's desktop does, with DISPLAY, XDG_CONFIG_HOME and
# QT_QPA_PLATFORM set for the program. The cleanup ends $app, the program
# the script starts, the window manager and the X server, and waits until
# they have ended. A failure says what the screen held: the windows with
# their places and sizes, the one with the keyboard, and a screenshot kept
# beside the test's log.
# Usage: . xvfb_session.sh TOOL...   (the tools needed besides Xvfb and
# openbox; XVFB_SCREEN, if set, is the screen as Xvfb takes it:
# 1280x1024x24; NO_WINDOW_MANAGER=1 leaves the server bare). The window
# manager's process is WINDOW_MANAGER_PID in the environment.

work=$(mktemp -d)
app=
xvfb=
wm=
# end_child PID: ends a process this shell started (SIGTERM, and SIGCONT for
# one a test left stopped; SIGKILL once ten seconds have not done it) and
# waits until it has ended, so that nothing of the test outlives it.
end_child() {
    local pid=$1 end=$((SECONDS + 10))
    kill -TERM "$pid" 2>/dev/null || return 0
    kill -CONT "$pid" 2>/dev/null
    # Ended once it is gone or a zombie.
    while [ "$(sed -n 's/^.*) \(.\).*/\1/p' "/proc/$pid/stat" 2>/dev/null)" ] &&
        [ "$(sed -n 's/^.*) \(.\).*/\1/p' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
        if [ $SECONDS -ge $end ]; then
            kill -KILL "$pid" 2>/dev/null
            break
        fi
        sleep 0.05
    done
    wait "$pid" 2>/dev/null
}
cleanup() {
    [ -n "$app" ] && end_child "$app"
    [ -n "$wm" ] && end_child "$wm"
    [ -n "$xvfb" ] && end_child "$xvfb"
    [ -n "${KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
# What the screen holds: each window the window manager manages (every
# visible one on a bare server) with its program, title, place and size, the
# window with the keyboard, and a screenshot beside the test's log (CTest's
# Testing/Temporary in the build folder).
screen_state() {
    [ -n "${DISPLAY:-}" ] || return 0
    local ids id build shot
    ids=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr -d ',')
    [ -n "$ids" ] || ids=$(xdotool search --onlyvisible --name . 2>/dev/null)
    echo "the screen held:"
    for id in $ids; do
        echo "  window $((id)) of $(xdotool getwindowpid "$id" 2>/dev/null) \"$(xdotool getwindowname "$id" 2>/dev/null)\"" \
            "$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print "inside at " x "," y " size " w "x" h }')"
    done
    id=$(xdotool getactivewindow 2>/dev/null)
    echo "  active: ${id:-none}${id:+ \"$(xdotool getwindowname "$id" 2>/dev/null)\"}"
    build=$PWD
    while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
    [ -f "$build/CMakeCache.txt" ] && build=$build/Testing/Temporary || build=$PWD
    shot=$build/$(basename "$0" .sh)-$$.png
    mkdir -p "$build" && import -window root "$shot" 2>/dev/null && echo "  screenshot: $shot"
}
# A script may define on_fail to tell more of the state it failed in.
fail() {
    echo "FAIL: $*"
    screen_state
    declare -F on_fail >/dev/null && on_fail
    exit 1
}
missing() {
    [ "${CI:-}" = true ] && fail "$* (needed on CI)"
    echo "SKIP: $*"
    exit 77
}

wm_tools="openbox xprop"
[ -n "${NO_WINDOW_MANAGER:-}" ] && wm_tools=
for tool in Xvfb $wm_tools "$@"; do
    command -v "$tool" >/dev/null || missing "no $tool"
done

# Waiting is for a state, never for a time: CI may run on two busy cores
# under the sanitizers, where a step takes ten times as long as here.
# STATE_TIMEOUT (seconds) guards against a hang, not a measure of speed.
STATE_TIMEOUT=${STATE_TIMEOUT:-60}
session_started=$SECONDS

# The server writes its display number once it listens. It never resets:
# a server resets when its last client leaves, and a client connecting
# meanwhile (the window manager, while a probe has just left) is turned away.
Xvfb -displayfd 1 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -dpi 96 -nolisten tcp -noreset >"$work/display" 2>/dev/null &
xvfb=$!
until [ -s "$work/display" ]; do
    kill -0 "$xvfb" 2>/dev/null && [ $SECONDS -lt $((session_started + STATE_TIMEOUT)) ] ||
        fail "the virtual X server did not start"
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    LANG=C.UTF-8 LC_ALL=C.UTF-8

# The window manager, once it has taken the screen: windows mapped before
# that would stay unmanaged.
if [ -n "$wm_tools" ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    # A test may hold the window manager (SIGSTOP) to stand for a slow one.
    export WINDOW_MANAGER_PID=$wm
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$wm" 2>/dev/null && [ $SECONDS -lt $((session_started + STATE_TIMEOUT)) ] ||
            fail "the window manager did not start: $(cat "$work/openbox.log")"
        sleep 0.1
    done
fi

# wait_until WHAT COMMAND...: polls COMMAND until it succeeds; fails naming
# WHAT when the guard's time is up or the program ($app) ended meanwhile.
wait_until() {
    local what=$1 end=$((SECONDS + STATE_TIMEOUT))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || fail "waited in vain for $what"
        if [ -n "$app" ] && ! kill -0 "$app" 2>/dev/null; then
            fail "the program ended while waiting for $what"
        fi
        sleep 0.1
    done
}
# Whether the window with the keyboard is the program's (needs xdotool).
app_active() { [ -n "$app" ] && [ "$(xdotool getactivewindow getwindowpid 2>/dev/null)" = "$app" ]; }
# wait_exit: once the program was told to close, waits for it to end.
wait_exit() {
    local end=$((SECONDS + STATE_TIMEOUT))
    while kill -0 "$app" 2>/dev/null; do
        [ $SECONDS -lt $end ] || fail "the window did not close"
        sleep 0.1
    done
    wait "$app" 2>/dev/null
    app=
}
# settled_shot FILE: the screen, once it has stopped changing (two pictures
# in a row agree): what the windows show after they have painted.
settled_shot() {
    local end=$((SECONDS + STATE_TIMEOUT))
    import -window root "$1"
    while :; do
        import -window root "$work/settling.png"
        [ "$(compare -metric AE "$1" "$work/settling.png" /dev/null 2>&1)" = 0 ] && return 0
        [ $SECONDS -lt $end ] || fail "the screen did not settle"
        mv "$work/settling.png" "$1"
    done
}
