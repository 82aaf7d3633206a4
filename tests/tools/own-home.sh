#!/usr/bin/env bash
# own-home.sh HOMES COMMAND [ARG]...
#
# Runs one test with a home of its own: a new folder under HOMES (the build
# folder's test-homes/) is its HOME and holds its XDG configuration, data and
# state, so that nothing a test saves (the program's and the library's
# settings, the key store, the file dialogs' history) reaches the user's own
# home, nor another test running beside it. A test that brings a home of its
# own (a user's lpoptions, say) names it in SORVAMET_TEST_HOME; that one is
# used as it is and kept. Caches (fontconfig's) are shared by the tests in
# HOMES/cache, which only saves them building the same cache again.
set -uo pipefail
[ $# -gt 1 ] || { echo "usage: own-home.sh HOMES COMMAND [ARG]..." >&2; exit 2; }
homes=$1
shift
mkdir -p "$homes/cache" || exit 2
if [ -n "${SORVAMET_TEST_HOME:-}" ]; then
  home=$SORVAMET_TEST_HOME
  own=
else
  home=$(mktemp -d "$homes/home.XXXXXX") || exit 2
  own=$home
fi
# A runtime folder of its own too: without one Qt makes one in the
# temporary folder and leaves it there.
runtime=$(mktemp -d "$homes/runtime.XXXXXX") || exit 2
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$homes/cache" XDG_RUNTIME_DIR="$runtime"

"$@" &
child=$!
# CTest ends a test that runs past its time with SIGTERM (then SIGKILL): the
# test goes with it, and its home as far as the time allows.
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
status=0
wait "$child" || status=$?
# A signal ends the first wait early: wait for the test itself.
while kill -0 "$child" 2>/dev/null; do wait "$child"; status=$?; done
[ -z "$own" ] || rm -rf "$own"
rm -rf "$runtime"
exit $status
