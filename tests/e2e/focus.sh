#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program never takes the keyboard from another program: with the
# operator in another X client for a few seconds while the clock runs, keys
# reach that client and Ravnik's window stays below it; a click on the QSO
# window brings the keyboard back. Run without a window manager, then under
# openbox, where the windows ask for a title bar and no buttons (openbox keeps
# its buttons whatever a window asks) and the manager's close ends the program.
source "$(dirname "$0")/lib.bash"

EVENTS="$OUT/focus-other-client.log"
OTHER_PID=

# Top-level windows from bottom to top (client windows under a manager;
# xwininfo lists the top first).
stacking() {
  if [ -n "$WM_PID" ]; then
    xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | xargs -n1 printf '%d\n'
  else
    xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | tac | xargs -n1 printf '%d\n'
  fi
}
above() {  # true when window $1 is stacked above window $2
  local list
  list=$(stacking)
  [ "$(grep -nx "$1" <<<"$list" | cut -d: -f1)" -gt "$(grep -nx "$2" <<<"$list" | cut -d: -f1)" ]
}

scenario() {
  local mode=$1
  start_program
  generate_defaults
  local qso
  qso=$(xdotool search --onlyvisible --name '^QSO$' | head -1)
  if [ -n "$WM_PID" ]; then
    hints=$(xprop -id "$qso" _MOTIF_WM_HINTS)
    [[ "$hints" == *"= 0x3, 0x6, 0xe"* ]] || fail "$mode: window hints are '$hints'"
    screenshot "focus-$mode-frame"
  fi

  # The hand-over to the QSO window has taken the keyboard before the
  # operator turns to another program.
  eventually [ "$(xdotool getwindowfocus)" = "$qso" ] || fail "$mode: the QSO window never got the keyboard"

  # Another program beside the logger, partly over the QSO window.
  xev -geometry 300x200+600+380 >"$EVENTS" 2>&1 &
  OTHER_PID=$!
  HELPERS+=("$OTHER_PID")
  wait_window "Event Tester"
  local other
  other=$(xdotool search --onlyvisible --name '^Event Tester$' | head -1)
  if [ -n "$WM_PID" ]; then
    xdotool mousemove --window "$other" 150 100 click 1
  else
    xdotool windowfocus --sync "$other"
  fi
  sleep 3   # the clock ticks meanwhile
  type_text "hello"
  sleep 0.5
  [ "$(xdotool getwindowfocus)" = "$other" ] || fail "$mode: the keyboard went back to Ravnik"
  grep -q 'keysym 0x6f, o' "$EVENTS" || fail "$mode: the other program did not get the keys"
  above "$other" "$qso" || fail "$mode: Ravnik raised its window over the other program"
  screenshot "focus-$mode-other"

  # A click on the QSO window gives it the keyboard again: a whole contact,
  # typed with the pointer away from the window, so the keys reach Ravnik
  # because it has the keyboard (also after its "Band?" box), not because
  # the pointer is over it.
  click_in QSO 240 150              # Call
  xdotool mousemove 1000 740
  first_contact
  keys Return
  local report
  report="$(log_folder Q3AAA)/Q3AAA.cbr"
  eventually grep -q "Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ" "$report" ||
    fail "$mode: the contact typed after coming back is not in the report"
  grep -qi "hello" "$report" && fail "$mode: keys for the other program reached the report"

  kill "$OTHER_PID"; OTHER_PID=
  if [ -n "$WM_PID" ]; then
    # The manager's close (Alt+F4) takes the program's own path: closing the
    # QSO window ends the program.
    keys alt+F4
    wait_exit
  else
    kill "$PID"; wait "$PID" 2>/dev/null || true; PID=
  fi
  # The logs and the day's numbers with them: the next scenario starts at 001.
  rm -rf "${WORK:?}"/* "${WORK:?}"/.Q3AAA_*.serial
}

scenario no-wm
start_openbox
scenario openbox
echo "focus: ok"
