#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program ("run") or runs
# every test ("test"). Works as root or through sudo, with or without a display.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "usage: scripts/dev.sh run|test" >&2; exit 2 ;;
esac

build_pkgs=(
  cmake ninja-build ccache g++ lld pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  # xcb: the program asks the X window manager for the keyboard itself.
  libxcb1-dev libx11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libjpeg-dev libpng-dev libssl-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libicu-dev libcups2-dev
  fonts-liberation2 fonts-wine
)
# qt6-translations-l10n: Qt's own Czech texts for standard buttons and dialogs.
run_pkgs=(xvfb xauth qt6-translations-l10n)
test_pkgs=(
  zbar-tools zxing-cpp-tools dmtx-utils poppler-utils qpdf libxml2-utils time
  gzip openssl libc-bin python3 python3-fonttools python3-pil clang libclang-rt-14-dev
  opentype-sanitizer fonts-dejavu-core libharfbuzz-bin
  # Fonts with PostScript outlines, which Helvetica, Times, Courier, Palatino,
  # Symbol and Comic Sans MS resolve to where they are installed.
  fonts-urw-base35 fonts-comic-neue
  # Chinese characters, which no font above has: text falls back to it (its
  # configuration file is not enabled, so it changes no font choice).
  fonts-droid-fallback
  cups-daemon cups-client
  qt6-translations-l10n
  xvfb xauth xdotool xclip x11-xkb-utils xkb-data imagemagick
  # A window manager for the tests that stand for a user's desktop, and xprop
  # to read what it did.
  openbox x11-utils
  # The XML parser the benchmark of the data file is measured against, and
  # the interpreter the script runner's start is.
  libpugixml-dev lua5.4
  # The barcode library the linear encoders' benchmark is measured against.
  libzint-dev
  # fc-list and fc-scan: the installed font families the designer's font box lists.
  fontconfig
)

pkgs=("${build_pkgs[@]}")
if [ "$mode" = test ]; then pkgs+=("${test_pkgs[@]}"); else pkgs+=("${run_pkgs[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# CPU seconds used so far by finished child processes, into $cpu_now ("times"
# must run in this shell, not in a command substitution).
child_cpu() {
  local f; f=$(mktemp)
  times >"$f"
  cpu_now=$(tail -n 1 "$f" | awk '{ split($1 " " $2, t, /[ms]/); print int(t[1] * 60 + t[2] + t[3] * 60 + t[4]) }')
  rm -f "$f"
}

build=build
sanitize=OFF
bench=ON
# CI runs the tests under the sanitizers and has no use for the benchmark
# program, which is run by hand from an optimised build.
if [ "$mode" = test ] && [ "${CI:-}" = true ]; then sanitize=ON; bench=OFF; fi
# One job more than cores: the window tests spend part of their run waiting
# for the X server and the window manager, and a compile for its files.
jobs=$(( $(nproc) + 1 ))

started=$SECONDS; child_cpu; cpu=$cpu_now
cmake -S . -B "$build" -G Ninja -DSORVAMET_SANITIZE=$sanitize -DSORVAMET_BENCH=$bench >/dev/null
# "run" builds the program and what it needs (its libraries, resources and
# pictures); the test programs and benchmarks only "test".
target=()
[ "$mode" = run ] && target=(--target sorvamet)
cmake --build "$build" -j "$jobs" "${target[@]}"
child_cpu
echo "build: $((SECONDS - started)) s with $jobs jobs, $((cpu_now - cpu)) s of CPU"

if [ "$mode" = run ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting under a virtual X server." >&2
    exec xvfb-run -a "$build/bin/sorvamet"
  fi
  exec "$build/bin/sorvamet"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
started=$SECONDS; child_cpu; cpu=$cpu_now
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
child_cpu
echo "tests: $((SECONDS - started)) s with $jobs jobs, $((cpu_now - cpu)) s of CPU"
exit $status
