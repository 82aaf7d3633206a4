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
#
# Whatever the test starts and makes ends with it: its temporary folder
# (TMPDIR) is a new one of its own in the temporary folder, removed with its
# home when it ends, and every process still running then that came from it
# (they carry SORVAMET_TEST_RUN in their environment) is ended and named.
# This holds also when CTest kills the test at its timeout: CTest kills the
# test's processes (SIGKILL, without a word) but not what they left outside
# their tree (a daemon), nor does it remove a folder; a guard started
# outside that tree does it once this script is gone.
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
tmp=$(mktemp -d "${TMPDIR:-/tmp}/sorvamet-test.XXXXXX") || exit 2
# The test's mark: its runtime folder's name, which no other test has.
mark=SORVAMET_TEST_RUN=$runtime

# end_test MARK TMP FOLDER...: ends every process that carries MARK (on a
# SIGTERM, also one that is stopped; SIGKILL for one still there after ten
# seconds) and removes the test's temporary folder TMP and the FOLDERs,
# naming on standard error the processes and what TMP still held. Run
# without MARK in its own environment, so that its own commands do not match.
end_test() {
  local mark=$1 tmp=$2 pids pid end left= folder
  shift 2
  # Zombies have no environment left: only processes still running match.
  marked() { grep -lsFxz -- "$mark" /proc/[0-9]*/environ | cut -d/ -f3; }
  pids=$(marked)
  if [ -n "$pids" ]; then
    for pid in $pids; do
      left+="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-200)($pid); "
    done
    echo "own-home.sh: the test left running, now ended: $left" >&2
    kill -TERM $pids 2>/dev/null
    kill -CONT $pids 2>/dev/null
    end=$((SECONDS + 10))
    while [ -n "$pids" ] && [ $SECONDS -lt $end ]; do
      sleep 0.1
      pids=$(marked)
    done
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
  fi
  left=$(cd "$tmp" 2>/dev/null && find . -mindepth 1 -maxdepth 2 | head -n 10 | tr '\n' ' ')
  [ -z "$left" ] || echo "own-home.sh: the test left in its temporary folder: $left" >&2
  for folder in "$tmp" "$@"; do
    [ -z "$folder" ] || rm -rf "$folder"
  done
}

# The guard: a process of its own session, not a child of this script, so
# that CTest's kill of the test's processes misses it. It waits on a pipe
# that only this script holds: when the script says "done", the test has
# been ended here; when the pipe closes without that, this script was
# killed, and the guard ends what is left of the test.
exec {guard}> >(exec setsid -f bash -c "$(declare -f end_test)"'
  read -r said
  [ "$said" = done ] || end_test "$@"' guard "$mark" "$tmp" "$own" "$runtime" >/dev/null 2>&1)

export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$homes/cache" XDG_RUNTIME_DIR="$runtime" \
  TMPDIR="$tmp"
SORVAMET_TEST_RUN=$runtime "$@" {guard}>&- &
child=$!
# A SIGTERM, SIGINT (the user's Ctrl+C) or SIGHUP is passed on to the test;
# CTest's kill at a timeout is a SIGKILL, which the guard answers.
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
status=0
wait "$child" || status=$?
# A signal ends the first wait early: wait for the test itself.
while kill -0 "$child" 2>/dev/null; do wait "$child"; status=$?; done
end_test "$mark" "$tmp" "$own" "$runtime"
trap "" PIPE
echo done >&$guard 2>/dev/null
exit $status
