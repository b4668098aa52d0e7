#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tour window in the real program: F12 and the QSO window's button open
# and close it, the QSO window keeps the keyboard all along, and keys typed
# meanwhile still reach Call and make contacts. The callsign list is the one
# named in ~/.config/Ravnik/ravnik.conf; one that is a FIFO holds up nothing.
source "$(dirname "$0")/lib.bash"

mkdir -p "$WORK/cfg/Ravnik"
printf 'Q1BCX\nR1BCD\n' >"$WORK/calls.txt"
printf '[tour]\ncallsigns=%s\n' "$WORK/calls.txt" >"$WORK/cfg/Ravnik/ravnik.conf"
PROGRAM_ENV=(XDG_CONFIG_HOME="$WORK/cfg")

scenario() {
  local mode=$1
  start_program
  generate_defaults
  click_in QSO 240 150              # Call
  type_text "q"                     # no band yet: "Band?"
  keys Return                       # OK selects 14000
  type_text "1b"
  local focus
  focus=$(xdotool getwindowfocus)
  keys F12
  wait_window Tours
  sleep 0.5
  local tours
  tours=$(xdotool search --onlyvisible --name '^Tours$' | head -1)
  [ "$(xdotool getwindowfocus)" = "$focus" ] || fail "$mode: F12 moved the keyboard"
  [ "$(xdotool getwindowfocus)" != "$tours" ] || fail "$mode: the tour window took the keyboard"
  type_text "cd"
  screenshot "tour-$mode-open"
  keys Return
  type_text "599"; keys Return
  type_text "5"; keys Return
  type_text "xyz"; keys Return
  type_text "599"; keys Return
  keys Return
  local report
  report="$(log_folder Q3AAA)/Q3AAA.cbr"
  eventually grep -q "QRP    Q1BCD         599 005 XYZ" "$report" ||
    fail "$mode: the contact typed with the tour window open is not in the report"

  focus=$(xdotool getwindowfocus)
  keys F12
  for _ in $(seq 30); do window_shown Tours || break; sleep 0.1; done
  window_shown Tours && fail "$mode: F12 did not close the tour window"
  [ "$(xdotool getwindowfocus)" = "$focus" ] || fail "$mode: closing the tour window moved the keyboard"

  click_in QSO 672 204              # "Tours F12"
  wait_window Tours
  sleep 0.5
  # A click into the QSO window may move X's focus within the program's own
  # windows; never to the tour window.
  tours=$(xdotool search --onlyvisible --name '^Tours$' | head -1)
  [ "$(xdotool getwindowfocus)" != "$tours" ] || fail "$mode: the tour button gave the tour window the keyboard"
  type_text "r1bcd"; keys Return
  type_text "599"; keys Return
  type_text "7"; keys Return
  type_text "abc"; keys Return
  type_text "599"; keys Return
  keys Return
  screenshot "tour-$mode-button"
  eventually grep -q "BCD    R1BCD         599 007 ABC" "$report" ||
    fail "$mode: keys typed after the tour button did not reach Call"
  kill "$PID"; wait "$PID" 2>/dev/null || true; PID=
  rm -rf "$(log_folder Q3AAA)"
}

# A FIFO as the callsign list: F12 opens the tour window at once (a blocking
# read would wait for a writer with the whole program) and contacts record.
fifo_list() {
  mkfifo "$WORK/calls.fifo"
  printf '[tour]\ncallsigns=%s\n' "$WORK/calls.fifo" >"$WORK/cfg/Ravnik/ravnik.conf"
  PROGRAM_ENV=(XDG_CONFIG_HOME="$WORK/cfg" "${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
  start_program
  generate_defaults
  keys F12
  wait_window Tours
  sleep 0.5
  screenshot tour-fifo
  first_contact
  keys Return
  expect_bytes "$(log_folder Q3AAA)/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"
  keys F12
  for _ in $(seq 30); do window_shown Tours || break; sleep 0.1; done
  window_shown Tours && fail "fifo: F12 did not close the tour window"
  kill "$PID"; wait "$PID" 2>/dev/null || true; PID=
}

scenario no-wm
start_openbox
scenario openbox
fifo_list
echo "tour: ok"
