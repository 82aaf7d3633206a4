#!/usr/bin/env bash
# Runs the test suites that match a pattern several times on a few cores
# that busy loops share with them, as a slow or busy CI machine would, and
# prints a table of each suite's failures. A test that races the event loop
# shows here long before it turns a CI run red.
#   scripts/load-runs.sh [-n RUNS] [-c CORES] [-b BUSY] [-j JOBS] [-d BUILD] [-o DIR] REGEX
# Defaults: 10 runs, cores "0,1", 3 busy loops, 2 jobs, build folder
# "build-asan" (the sanitizer build CI makes), logs in a new temporary folder.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

runs=10 cores=0,1 busy=3 jobs=2 build=build-asan out=""
while getopts n:c:b:j:d:o: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    c) cores=$OPTARG ;;
    b) busy=$OPTARG ;;
    j) jobs=$OPTARG ;;
    d) build=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
regex=${1:?usage: scripts/load-runs.sh [-n RUNS] [-c CORES] [-b BUSY] [-j JOBS] [-d BUILD] [-o DIR] REGEX}
[ -n "$out" ] || out=$(mktemp -d)
mkdir -p "$out"

loops=()
stop_loops() { [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true; loops=(); }
trap stop_loops EXIT
for _ in $(seq "$busy"); do
  taskset -c "$cores" sh -c 'while :; do :; done' &
  loops+=($!)
done

export CI=true QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for i in $(seq "$runs"); do
  start=$SECONDS
  taskset -c "$cores" ctest --test-dir "$build" -R "$regex" -j "$jobs" --output-on-failure \
    >"$out/run-$i.log" 2>&1 || true
  failed="$build/Testing/Temporary/LastTestsFailed.log"
  if grep -qE "[1-9][0-9]* tests failed out of" "$out/run-$i.log" && [ -f "$failed" ]; then
    cut -d: -f2- "$failed" >"$out/failed-$i.txt"
  else
    : >"$out/failed-$i.txt"
  fi
  echo "run $i: $((SECONDS - start)) s, $(grep -E 'tests passed' "$out/run-$i.log" || echo 'no summary')" >&2
done
stop_loops

# suite  runs  failures
ctest --test-dir "$build" -N -R "$regex" | sed -n 's/^ *Test *#[0-9]*: //p' | sort >"$out/suites.txt"
printf '%-60s %5s %9s\n' suite runs failures
while read -r suite; do
  n=$(cat "$out"/failed-*.txt | grep -cxF "$suite" || true)
  printf '%-60s %5s %9s\n' "$suite" "$runs" "$n"
done <"$out/suites.txt" | sort -k3 -n -r
echo "logs: $out" >&2
