#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line is read before any window exists: --help and --version work
# without a display, anything else is refused with status 2 (the rig and keyer
# options take a value).
# Usage: command_line.sh RAVNIK VERSION
set -uo pipefail
RAVNIK=$1 VERSION=$2
failed=0
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT

# args | status | a line stdout must hold exactly, or "" for empty | text stderr must hold, or "" for empty
cases=(
  "--version|0|ravnik $VERSION|"
  "-v|0|ravnik $VERSION|"
  "--help|0|  -v, --version        Displays version information.|"
  "-h|0|  -h, --help           Shows this help and exits.|"
  "--help|0|  --adif <REPORT.cbr>  Converts a report to ADIF, into OUT.adi or beside the|"
  "--adif|2||Missing value after '--adif'"
  "--help|0|  --rig <HOST:PORT>    Reads the band from rigctld at HOST:PORT.|"
  "--help|0|  --keyer <HOST:PORT>  Keys CW through cwdaemon at HOST:PORT, the rig (rig) or|"
  "--help|0|                       a Winkeyer on a serial device (its path).|"
  "--rig|2||Missing value after '--rig'"
  "--help|0|  --cluster <ADDRESS>  Spots for the band map from a DX cluster at HOST:PORT.|"
  "--cluster|2||Missing value after '--cluster'"
  "--help|0|  --continue <FOLDER>  Carries on with the open log in FOLDER, without asking.|"
  "--continue|2||Missing value after '--continue'"
  "--bogus|2||Unknown option 'bogus'"
  "--help-all|2||Unknown option 'help-all'"
  "logfile|2||unexpected argument 'logfile'"
)
for c in "${cases[@]}"; do
  IFS='|' read -r arg status line err <<<"$c"
  # Without a display the window could not open: the program would abort
  # instead of answering.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$RAVNIK" "$arg" 2>"$errfile")
  got=$?
  errout=$(cat "$errfile")
  problem=
  [ "$got" -eq "$status" ] || problem="exit status $got, expected $status"
  if [ -n "$line" ]; then
    grep -qxF -- "$line" <<<"$out" || problem="$problem; stdout lacks '$line'"
  else
    [ -z "$out" ] || problem="$problem; stdout not empty"
  fi
  if [ -n "$err" ]; then
    grep -qF -- "$err" <<<"$errout" && grep -q '^Usage: ravnik' <<<"$errout" || problem="$problem; stderr lacks '$err' and the usage"
  else
    [ -z "$errout" ] || problem="$problem; stderr not empty"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: ravnik $arg: ${problem#; }" >&2
    printf '  stdout: %s\n  stderr: %s\n' "$out" "$errout" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "command line: ok"
exit "$failed"
