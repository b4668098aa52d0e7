#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `ravnik --adif` converts a report without any display: exit 0 when every
# line converted, 1 with the lines left out named on stderr, 2 for a wrong
# command line.
set -euo pipefail
RAVNIK=$(readlink -f "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# An export as two runs of the same report give it: the time it was made,
# to the second, may differ.
untimed() { grep -v '^<CREATED_TIMESTAMP:' "$1"; }
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

Q1="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ"
printf 'START-OF-LOG: 2.0\r\nCALLSIGN: Q3AAA\r\n%s\r\nEND-OF-LOG:' "$Q1" >"$WORK/Q3AAA.cbr"
"$RAVNIK" --adif "$WORK/Q3AAA.cbr" 2>"$WORK/err" || fail "status $? for a clean report: $(cat "$WORK/err")"
[ -s "$WORK/err" ] && fail "stderr: $(cat "$WORK/err")"
grep -q '<CALL:5>Q1BCD <QSO_DATE:8>20120304 <TIME_ON:4>0612 <BAND:3>20M ' "$WORK/Q3AAA.adi" ||
  fail "no record in $(cat "$WORK/Q3AAA.adi")"
grep -q '<CREATED_TIMESTAMP:15>[0-9]\{8\} [0-9]\{6\}' "$WORK/Q3AAA.adi" || fail "no timestamp"
# Names without a folder: the current folder is the one synced after the rename.
(cd "$WORK" && "$RAVNIK" --adif Q3AAA.cbr relative.adi) 2>"$WORK/err" || fail "status $? for relative names: $(cat "$WORK/err")"
cmp -s <(untimed "$WORK/Q3AAA.adi") <(untimed "$WORK/relative.adi") || fail "relative.adi differs"
rm "$WORK/relative.adi"

printf '%s\rQSO: 14000 CW 2012-03-04 0612 Q3AAA 599\r' "$Q1" >"$WORK/edited.cbr"
status=0
"$RAVNIK" --adif "$WORK/edited.cbr" "$WORK/out.adi" 2>"$WORK/err" || status=$?
[ "$status" = 1 ] || fail "status $status for a line that does not convert"
[ "$(cat "$WORK/err")" = "edited.cbr:2: not exported: QSO: 14000 CW 2012-03-04 0612 Q3AAA 599" ] ||
  fail "stderr: $(cat "$WORK/err")"
grep -q '^line 2: QSO: 14000 CW 2012-03-04 0612 Q3AAA 599' "$WORK/out.adi" || fail "line not named in the header"

# A folder whose name is not UTF-8 (Latin-1 "café"): the paths keep their
# bytes, and the .adi lands in that very folder, beside the report or as named.
latin=$WORK/caf$'\xe9'
mkdir "$latin"
cp "$WORK/Q3AAA.cbr" "$latin/Q3AAA.cbr"
for args in "$latin/Q3AAA.cbr" "--adif=$latin/Q3AAA.cbr|$latin/out"$'\xe9'".adi"; do
  IFS='|' read -r -a argv <<<"$args"
  [ "${#argv[@]}" = 1 ] && argv=(--adif "${argv[0]}")
  "$RAVNIK" "${argv[@]}" 2>"$WORK/err" || fail "status $? in a Latin-1 folder: $(cat "$WORK/err")"
done
cmp -s <(untimed "$latin/Q3AAA.adi") <(untimed "$latin/out"$'\xe9'".adi") || fail "the two exports differ"
grep -q '<CALL:5>Q1BCD <QSO_DATE:8>20120304 ' "$latin/Q3AAA.adi" || fail "no record in the Latin-1 folder"
# Nothing under a name with U+FFFD, which Qt's decoding would have made.
[ "$(ls "$latin" | wc -l)" = 3 ] && [ -z "$(find "$WORK" -name "*"$'\xef\xbf\xbd'"*")" ] ||
  fail "files elsewhere: $(ls "$WORK" "$latin")"

status=0
"$RAVNIK" --adif 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "status $status without a report"

# An output that is the report itself, under any name, is refused whole.
report=$(cat "$WORK/Q3AAA.cbr")
ln "$WORK/Q3AAA.cbr" "$WORK/link.cbr"
for out in "$WORK/Q3AAA.cbr" "$WORK/./Q3AAA.cbr" "$WORK/link.cbr"; do
  status=0
  "$RAVNIK" --adif "$WORK/Q3AAA.cbr" "$out" 2>"$WORK/err" || status=$?
  [ "$status" = 2 ] || fail "status $status for $out over its own report"
  [ "$(cat "$WORK/err")" = "ravnik: $out: is the report itself; nothing written" ] || fail "stderr: $(cat "$WORK/err")"
  cmp -s "$WORK/Q3AAA.cbr" <(printf '%s' "$report") || fail "the report changed through $out"
  [ "$WORK/Q3AAA.cbr" -ef "$WORK/link.cbr" ] || fail "the hard link was cut through $out"
done
echo "adif_command: ok"
