#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A box entered again from the keyboard selects its whole text: Tab away from
# the callsign box, Shift+Tab back and type; the callsign typed replaces the
# one shown, in the log folder's name and the report. Without a window
# manager, then under openbox.
source "$(dirname "$0")/lib.bash"

scenario() {
  local mode=$1
  start_program
  keys Tab shift+Tab
  type_text "q9zz"
  keys Return Return Return Return Return Return Return   # through the boxes to "Generate "
  wait_window QSO
  local folder
  folder=$(log_folder Q9ZZ)
  # The callsign typed alone names the only log folder.
  [ "$(find "$WORK" -mindepth 1 -maxdepth 1 -type d -name '*_*' -printf '%f\n')" = "$(basename "$folder")" ] ||
    fail "$mode: log folders: $(ls "$WORK")"
  eventually grep -q $'\rCALLSIGN: Q9ZZ\r' "$folder/Q9ZZ.cbr" || fail "$mode: CALLSIGN line: $(tr '\r' '\n' <"$folder/Q9ZZ.cbr" | grep CALLSIGN)"
  kill "$PID"; wait "$PID" 2>/dev/null || true; PID=
  rm -rf "${WORK:?}"/Q9ZZ_*
}

scenario no-wm
start_openbox
scenario openbox
echo "reentry: ok"
