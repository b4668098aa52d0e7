#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies on one day: the second never writes into the log the first
# holds, neither by "Generate " nor by --continue; it says so and makes a log
# of its own that goes on with the day's numbers. Once the first is gone
# (SIGKILL) its log may be carried on again, and a normal start offers the
# log written last: no number goes out twice across the day's two reports.
# The clock is frozen at 10:12 local, 06:12 UT, the first tour.
source "$(dirname "$0")/lib.bash"

# True file times matter here too: the log written last is told by them.
PROGRAM_ENV=("${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
# The second copy's first contact, in a log of its own.
OTHER="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 QRP    Q9ZZ          599 042 ZZ"

start_program
generate_defaults
first_contact
keys Return
folder=$(log_folder Q3AAA)
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"
journal=$(od -c "$folder/AGN_QSO.txt")
FIRST=$PID
HELPERS+=("$FIRST")

# A restart script naming the held folder is refused at once.
status=0
(cd "$WORK" && env "${PROGRAM_ENV[@]}" ./ravnik --continue "$folder") 2>"$WORK/refused.txt" || status=$?
[ "$status" -eq 1 ] || fail "--continue on a held log ended with status $status"
grep -q "another Ravnik is working in it" "$WORK/refused.txt" || fail "no reason given: $(cat "$WORK/refused.txt")"

# "Generate " in a second copy: no question about the held log, a word
# about it, and a log of its own.
launch "$WORK" ./ravnik
SECOND=$PID
keys Return Return Return Return Return Return Return
wait_window Information
screenshot two_copies_warning
keys Return                         # closes the word about the held log
wait_window QSO
sleep 0.5
expect_bytes "${folder}_2/Q3AAA.cbr" "$EXAMPLE_HEADER"
type_text "q"; keys Return          # "Band?": OK selects 14000
type_text "9zz"; keys Return
type_text "599"; keys Return; type_text "42"; keys Return; type_text "zz"; keys Return
type_text "599"; keys Return; keys Return
expect_bytes "${folder}_2/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$OTHER"
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"
[ "$(od -c "$folder/AGN_QSO.txt")" = "$journal" ] || fail "the second copy wrote into the first's journal"
screenshot two_copies
kill "$SECOND"; wait "$SECOND" 2>/dev/null || true

# The first dies: nothing is left to clear, its log is free again.
kill -KILL "$FIRST"; wait "$FIRST" 2>/dev/null || true
(cd "$WORK" && exec env "${PROGRAM_ENV[@]}" ./ravnik --continue "$folder") &
PID=$!
wait_window QSO
sleep 0.5
type_text "q"; keys Return
type_text "2zz"; keys Return
type_text "599"; keys Return; type_text "9"; keys Return; type_text "abc"; keys Return
type_text "599"; keys Return; keys Return
Q2="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 003 BCD    Q2ZZ          599 009 ABC"
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"
kill -KILL "$PID"; wait "$PID" 2>/dev/null || true; PID=

# A normal start offers the log written last (not the newest folder); Enter
# carries on with the day's next number.
start_program
keys Return Return Return Return Return Return Return
wait_window ravnik
screenshot two_copies_question
keys Return
wait_window QSO
sleep 0.5
type_text "q"; keys Return
type_text "1aa"; keys Return
type_text "599"; keys Return; type_text "10"; keys Return; type_text "abc"; keys Return
type_text "599"; keys Return; keys Return
Q3="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 004 ZZ     Q1AA          599 010 ABC"
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"
expect_bytes "${folder}_2/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$OTHER"
echo "two copies: ok"
