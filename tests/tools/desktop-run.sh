#!/usr/bin/env bash
# desktop-run.sh COMMAND [ARG]...
#
# Runs COMMAND on a virtual desktop of its own (an X server with the
# openbox window manager, as tests/tools/xvfb_session.sh sets it up) and
# exits with its status. CTest runs the window tests that stand for a
# user's desktop through it; without Xvfb or openbox it skips (77), and
# with CI=true it fails.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: desktop-run.sh COMMAND [ARG]..." >&2; exit 2; }
# The session script takes its own arguments (tools it needs): none here.
command=("$@")
set --
. "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
"${command[@]}" &
app=$!
wait "$app"
status=$?
app=
exit $status
