# SPDX-License-Identifier: GPL-3.0-or-later
# Shared steps of the end-to-end tests: run the real program under Xvfb in a
# folder of its own and drive it with xdotool like an operator.
set -euo pipefail

RAVNIK=$(readlink -f "$1")
OUT=$(readlink -f "$2")

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
# A zone four hours east of Greenwich, whatever the machine's: the offset box
# starts at 4, and a clock frozen at 10:12 local reads 06:12 UT, the first tour.
export TZ=XST-4
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
WORK=$(mktemp -d)
# Settings of the machine's user must not change what a test sees.
export XDG_CONFIG_HOME="$WORK/config"
PID=
# Programs a test runs beside Ravnik (a window manager, daemons, another X
# client), stopped when the test ends; the X server goes last.
HELPERS=()
XVFB_PID=
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null || true
  for helper in "${HELPERS[@]}"; do kill "$helper" 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$OUT/failure-$(basename "$0" .sh).png" 2>/dev/null || true
  exit 1
}

# A virtual X server of the test's own when there is no display (XVFB_SCREEN
# sets its size and depth). Xvfb picks
# a free display number itself: a number chosen beforehand (as xvfb-run -a
# does) may be taken by another X server before this one starts. -noreset:
# a server that resets when its last client goes refuses a program started
# during the reset.
if [ -z "${DISPLAY:-}" ]; then
  # Made first: the loop below may read before the server's shell opens it.
  : >"$WORK/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${XVFB_SCREEN:-1024x768x24}" 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  number=
  for _ in $(seq 300); do
    # The number comes as a whole line once the server takes connections.
    if read -r line <"$WORK/display"; then number=$line; break; fi
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
  done
  [ -n "$number" ] || fail "Xvfb gave no display"
  export DISPLAY=":$number"
fi

# The report header of the default station data and the first contact of
# first_contact, as the program writes them.
EXAMPLE_HEADER=$'START-OF-LOG: 2.0\rCONTEST:  KORVANE.\rCREATED-BY: Ravnik v.1.95\rCALLSIGN: Q3AAA\rLOCATION: AA00AA\rNAME:  A. Sample\rADDRESS:PO Box 0, Sample Town\rSOAPBOX:  E-mail: none\rSOAPBOX:  5 W, wire antenna'
FIRST_QSO="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ"

# Extra environment of the program, e.g. a frozen clock.
PROGRAM_ENV=()
# The program's wall clock made up, with FAKETIME beside it. The monotonic
# clock of its timers stays true; so do file times: shifted, they make
# fontconfig find the machine's font caches stale and write them all anew,
# under the fake clock and again at the next start under the true one.
FAKE_CLOCK=(LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME_DONT_FAKE_MONOTONIC=1
            NO_FAKE_STAT=1)
# A copy of the program in FOLDER, with the links module it loads from
# beside itself.
copy_program() {
  cp "$RAVNIK" "$1/ravnik"
  cp "$(dirname "$RAVNIK")/ravnik-links.so" "$1/"
}
# Starts a copy of the program in the work folder: a folder of its own.
start_program() {
  copy_program "$WORK"
  launch "$WORK" ./ravnik
}

# Starts PROGRAM in FOLDER and waits for the station window.
launch() {
  (cd "$1" && exec env "${PROGRAM_ENV[@]}" "$2") &
  PID=$!
  wait_window Cabrillo
  sleep 0.5
}

# "Generate " from the keyboard with the default station data.
generate_defaults() {
  keys Return Return Return Return Return Return Return
  wait_window QSO
  sleep 0.5
}

# Post-contest mode (the clock stops), then the date and UT typed by hand;
# the focus ends in Call.
set_date_and_ut() {
  click_in QSO 440 28
  keys Return                     # closes the message box
  click_in QSO 300 26             # date box
  keys ctrl+a
  type_text "$1"
  click_in QSO 230 26             # UT box
  keys ctrl+a
  type_text "$2"
  keys Return                     # UT box: Enter moves to Call
}

# Types the first contact up to its composed line (focus on "Записать").
first_contact() {
  type_text "q"                   # no band yet: "Band?"
  keys Return                     # OK selects 14000
  type_text "1bcd"
  keys Return
  type_text "599"; keys Return
  type_text "5"; keys Return
  type_text "xyz"; keys Return
  type_text "599"; keys Return
}

# Waits until a visible window has exactly this title.
wait_window() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "window '$1' not shown"
}

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

keys() {
  xdotool key --delay 60 "$@"
  sleep 0.3
}

type_text() {
  xdotool type --delay 60 "$1"
  sleep 0.3
}

# Clicks a point given in a window's client coordinates.
click_in() {
  local win
  win=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  xdotool mousemove --window "$win" "$2" "$3" click 1
  sleep 0.5
}

screenshot() { import -window root "$OUT/$1.png"; }

wait_exit() {
  for _ in $(seq 50); do
    kill -0 "$PID" 2>/dev/null || { wait "$PID"; PID=; return 0; }
    sleep 0.1
  done
  fail "program did not end"
}

log_folder() {
  local found
  found=$(find "$WORK" -mindepth 1 -maxdepth 1 -type d -name "$1_*" | head -1)
  [ -n "$found" ] || fail "no log folder for $1"
  echo "$found"
}

# Runs a check until it holds, for up to five seconds: the program answers
# keys at its own pace.
eventually() {
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

same_bytes() { [ -f "$1" ] && cmp -s "$1" <(printf '%s' "$2"); }

expect_bytes() {
  local file=$1 expected=$2
  if ! eventually same_bytes "$file" "$expected"; then
    [ -f "$file" ] || fail "missing $file"
    echo "expected:" >&2; printf '%s' "$expected" | od -c | tail -5 >&2
    echo "actual:" >&2; od -c "$file" | tail -5 >&2
    fail "$file differs"
  fi
}

# Starts openbox and waits until it manages the screen. A busy machine may take
# a while to start it; without it a window-manager half would test nothing.
WM_PID=
# A local port that no socket of this machine uses now.
free_port() {
  local port hex
  while :; do
    port=$(shuf -i 20000-32000 -n 1)
    hex=$(printf ':%04X ' "$port")
    grep -qi "$hex" /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 2>/dev/null || break
  done
  echo "$port"
}

start_openbox() {
  openbox >/dev/null 2>&1 &
  WM_PID=$!
  HELPERS+=("$WM_PID")
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}
