#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Carrying on after a crash: three contacts, SIGKILL, a new start answered
# Yes goes on in the same report with the next number, the last suffix and
# the repeat journal, and so does a start with --continue FOLDER (a folder
# whose name is not UTF-8); answered No it starts a new log, whose numbers
# go on from the day's first log. The
# clock is frozen at 10:12 local, 06:12 UT, the first tour.
source "$(dirname "$0")/lib.bash"

PROGRAM_ENV=("${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
Q2="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q1BC          599 006 XYZ"
Q3="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 003 BC     R2DEFG        599 007 XYZ"
Q4="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 004 DEFG   Q1BCD         599 008 ABC"

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o 'srgb([0-9,]*)' | tr -d 'srgb()'; }
indicator_shown() { [ "$(pixel $((109 + 176 + 160)) $((71 + 170 + 12)))" = "192,220,192" ]; }

generate() {
  start_program
  generate_defaults
}
# The rest of a contact once its callsign is typed and closed.
finish_contact() {
  type_text "599"; keys Return
  type_text "$1"; keys Return
  type_text "$2"; keys Return
  type_text "599"; keys Return
  keys Return
}

generate
type_text "q"; keys Return          # "Band?": OK selects 14000
type_text "1bcd"; keys Return; finish_contact 5 xyz
type_text "q1bc"; keys Return; finish_contact 6 xyz
type_text "r2defg"; keys Return; finish_contact 7 xyz
folder=$(log_folder Q3AAA)
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"
kill -KILL "$PID"; wait "$PID" 2>/dev/null || true; PID=

generate
screenshot carry_on_question
keys Return                         # "Continue today's log?": Yes is the default
sleep 0.5
screenshot carry_on_continued
type_text "q"; keys Return          # a new run has no band yet
type_text "1bcd"; keys Return
eventually indicator_shown || fail "no repeat warning for the first contact's station"
finish_contact 8 abc
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"$'\r'"$Q4"
[ "$(find "$WORK" -mindepth 1 -maxdepth 1 -type d -name 'Q3AAA_*' | wc -l)" -eq 1 ] || fail "a second log folder was made"
kill -KILL "$PID"; wait "$PID" 2>/dev/null || true; PID=

# A restart script names the folder: no question, straight to the QSO window.
# Its name here is not UTF-8 (Latin-1 "é"), and the path keeps its bytes.
latin="$WORK/Q3AAA_"$'\xe9'
mv "$folder" "$latin"
(cd "$WORK" && exec env "${PROGRAM_ENV[@]}" ./ravnik --continue "$latin/") &
PID=$!
wait_window QSO
sleep 0.5
type_text "q"; keys Return          # "Band?"
type_text "2zz"; keys Return; finish_contact 9 abc
Q5="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 005 BCD    Q2ZZ          599 009 ABC"
expect_bytes "$latin/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"$'\r'"$Q4"$'\r'"$Q5"
kill -KILL "$PID"; wait "$PID" 2>/dev/null || true; PID=
mv "$latin" "$folder"

generate
keys Escape                         # No: a new log, going on with the day's numbers
expect_bytes "${folder}_2/Q3AAA.cbr" "$EXAMPLE_HEADER"
type_text "q"; keys Return
type_text "1bcd"; keys Return; finish_contact 5 xyz
expect_bytes "${folder}_2/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"${FIRST_QSO/ 001 / 006 }"
kill "$PID"; wait "$PID" 2>/dev/null || true; PID=
echo "carry on: ok"
