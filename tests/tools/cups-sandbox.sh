#!/usr/bin/env bash
# A private CUPS scheduler for print tests: cupsd on a domain socket in a
# temporary folder, with a capture backend and two queues from hand-written
# PPDs (ZdA4, the default, and ZdLetter, whose location is "Sklad 2").
#
#   cups-sandbox.sh serve          start one for the program whose standard
#                                  input this is: prints the lines below and
#                                  closes its standard output once the
#                                  scheduler answers; when that input ends
#                                  (the program closed it, or ended by
#                                  whatever road), or this script is told
#                                  to end, it stops the scheduler and
#                                  removes its folder
#   cups-sandbox.sh run -- CMD...  start one, run CMD with its environment,
#                                  stop it; exits with CMD's status (the
#                                  scheduler also goes when this script is
#                                  told to end)
#   cups-sandbox.sh start          by hand: start one that stays until
#                                  "stop"; prints the lines to eval
#   cups-sandbox.sh stop [FOLDER]  stop it (FOLDER or $CUPS_SANDBOX) and
#                                  remove the folder
#
# The lines: CUPS_SERVER (the socket), CUPS_SANDBOX (the folder), and HOME
# and CUPS_SERVERROOT of its own with LPDEST and PRINTER unset, so that the
# user's own printer settings (~/.cups/lpoptions, /etc/cups/lpoptions, a
# default named in the environment) stay out.
#
# The scheduler is a child of this script while it runs (not a daemon of
# its own), so that it is among the processes of the test that started it
# and ends with them.
#
# Each job of queue Q lands in $CUPS_SANDBOX/capture/Q/job-N.{data,copies,
# options,type,title}, with job-N.done written last.
# Exits 3 when cupsd is not installed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
share=$here/cups-sandbox

find_tool() {
  local name=$1
  for d in /usr/sbin /usr/bin /sbin /bin; do
    [ -x "$d/$name" ] && { echo "$d/$name"; return 0; }
  done
  command -v "$name" 2>/dev/null || return 1
}

# Waiting is for a state, bounded by a guard against a hang (a busy machine
# may take many seconds to start a scheduler).
STATE_TIMEOUT=${STATE_TIMEOUT:-60}

# launch: makes the folder ($dir) and starts the scheduler as a child of this
# shell ($cupsd_pid), with its queues. Whatever way this script ends from
# here on, the scheduler stops and the folder goes, unless the caller clears
# the EXIT trap.
launch() {
  local cupsd lpadmin
  cupsd=$(find_tool cupsd) || { echo "cups-sandbox: cupsd is not installed" >&2; exit 3; }
  lpadmin=$(find_tool lpadmin) || { echo "cups-sandbox: lpadmin is not installed" >&2; exit 3; }
  dir=$(mktemp -d "${TMPDIR:-/tmp}/cups-sandbox.XXXXXX")
  trap 'stop_folder "$dir"' EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
  chmod 0755 "$dir"
  mkdir -p "$dir"/{conf/ppd,bin/backend,bin/filter,spool,cache,state,tmp,log,capture/ZdA4,capture/ZdLetter,home/.cups}
  ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
  install -m 0700 "$share/capture" "$dir/bin/backend/capture"
  cat > "$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
ServerBin $dir/bin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
  cat > "$dir/conf/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  # In a session of its own (a Ctrl+C meant for the tests does not cut it
  # off in the middle of a job), but a child of this shell.
  (cd / && exec setsid "$cupsd" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 </dev/null) &
  cupsd_pid=$!
  echo "$cupsd_pid" > "$dir/cupsd.pid"
  export CUPS_SERVER=$dir/cups.sock
  client_env "$dir"
  local end=$((SECONDS + STATE_TIMEOUT))
  until [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1; do
    if ! kill -0 "$cupsd_pid" 2>/dev/null || [ $SECONDS -ge $end ]; then
      echo "cups-sandbox: cupsd did not start:" >&2
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      exit 1
    fi
    sleep 0.05
  done
  local q
  for q in ZdA4 ZdLetter; do
    "$lpadmin" -p "$q" -E -v "capture:$dir/capture/$q" -P "$share/$q.ppd" >/dev/null 2>>"$dir/log/lpadmin.out"
  done
  # ZdLetter stands somewhere (the printer list names the place), ZdA4 nowhere.
  "$lpadmin" -p ZdLetter -L "Sklad 2" >/dev/null 2>>"$dir/log/lpadmin.out"
  "$lpadmin" -d ZdA4 >/dev/null
}

env_lines() {
  echo "export CUPS_SERVER='$dir/cups.sock'"
  echo "export CUPS_SANDBOX='$dir'"
  echo "export HOME='$dir/home'"
  echo "export CUPS_SERVERROOT='$dir/conf'"
  echo "unset LPDEST PRINTER"
}

# The clients of the sandbox read no printer settings but its own: libcups
# takes a default and options from ~/.cups/lpoptions, from lpoptions in its
# server root and from LPDEST and PRINTER.
client_env() {
  export HOME=$1/home CUPS_SERVERROOT=$1/conf
  unset LPDEST PRINTER
}

# Stops the scheduler of FOLDER (also one a test left stopped) and removes
# the folder.
stop_folder() {
  local dir=$1 pid end
  [ -n "$dir" ] || return 0
  pid=$(cat "$dir/cupsd.pid" 2>/dev/null) || pid=
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true
    end=$((SECONDS + 10))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

case ${1:-} in
  serve)
    launch
    # A program that ended before it read the lines: stop all the same.
    trap '' PIPE
    env_lines
    # The lines are complete once standard output closes.
    exec >/dev/null
    # Until the program's end closes our input; the EXIT trap then stops it.
    while read -r _; do :; done
    exit 0
    ;;
  run)
    shift
    [ "${1:-}" = "--" ] && shift
    [ $# -gt 0 ] || { echo "usage: cups-sandbox.sh run -- CMD..." >&2; exit 2; }
    launch
    eval "$(env_lines)"
    "$@" <&0 &
    cmd=$!
    # Told to end: so is the command, and then the scheduler.
    trap 'kill -TERM "$cmd" 2>/dev/null; exit 143' TERM
    trap 'kill -HUP "$cmd" 2>/dev/null; exit 129' HUP
    status=0
    wait "$cmd" || status=$?
    exit $status
    ;;
  start)
    launch
    env_lines
    # Left running for "stop".
    trap - EXIT
    ;;
  stop)
    shift
    dir=${1:-${CUPS_SANDBOX:-}}
    [ -n "$dir" ] && [ -f "$dir/cupsd.pid" ] || { echo "cups-sandbox: no sandbox to stop" >&2; exit 1; }
    stop_folder "$dir"
    ;;
  *) echo "usage: cups-sandbox.sh serve | run -- CMD... | start | stop [FOLDER]" >&2; exit 2 ;;
esac
