#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies on one day: the second never writes into the log the first
# holds, neither by "Generate " nor by --continue; once the first is gone
# (SIGKILL) its log may be carried on again. The clock is frozen at 10:12
# local, 06:12 UT, the first tour.
source "$(dirname "$0")/lib.bash"

PROGRAM_ENV=(LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME="2012-03-04 10:12:30"
             FAKETIME_DONT_FAKE_MONOTONIC=1)
# The second copy's first contact, in a log of its own.
OTHER="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q9ZZ          599 042 ZZ"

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

# "Generate " in a second copy: no question about the held log, a log of its own.
launch "$WORK" ./ravnik
SECOND=$PID
generate_defaults
window_shown ravnik && fail "the second copy asked about the log the first holds"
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
Q2="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q2ZZ          599 009 ABC"
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"
echo "two copies: ok"
