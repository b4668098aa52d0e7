#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The log window in the real program: three contacts, F11, F2 on the newest
# callsign, a new callsign, Enter: the line is the composer's for it, every
# other byte stays, the journal follows and the next contact sends the new
# callsign's suffix. An invalid RST is refused and nothing is written; an
# edit while the editor holds unsaved text is refused. A delete, then a
# restart with --continue: the next number is one above the deleted one.
# The clock is frozen at 10:12 local, 06:12 UT, the first tour.
source "$(dirname "$0")/lib.bash"

PROGRAM_ENV=("${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
EDITOR="Завершение работы в тесте, проверка и завершение отчёта."
Q2="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q1BC          599 006 XYZ"
Q3="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 003 BC     R2DEFG        599 007 XYZ"
# The third contact corrected to S5XYZ, as the composer writes it.
Q3_FIXED="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 003 BC     S5XYZ         599 007 XYZ"
# The fourth sends the suffix of S5XYZ, not of R2DEFG.
Q4="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 004 XYZ    T6ABC         599 008 ABC"
Q5="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 005 XYZ    U7ZZ          599 009 ABC"

finish_contact() {
  type_text "599"; keys Return
  type_text "$1"; keys Return
  type_text "$2"; keys Return
  type_text "599"; keys Return
  keys Return
}
window_id() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
log_has_keyboard() { [ "$(xdotool getwindowfocus)" = "$(window_id Log)" ]; }
log_closed() { ! window_shown Log; }

start_program
generate_defaults
type_text "q"; keys Return          # "Band?": OK selects 14000
type_text "1bcd"; keys Return; finish_contact 5 xyz
type_text "q1bc"; keys Return; finish_contact 6 xyz
type_text "r2defg"; keys Return; finish_contact 7 xyz
folder=$(log_folder Q3AAA)
report="$folder/Q3AAA.cbr"
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"
qso=$(window_id QSO)
focus=$(xdotool getwindowfocus)

keys F11
wait_window Log
eventually log_has_keyboard || fail "the log window did not take the keyboard"
screenshot log-window-open
# The newest contact's callsign is current: F2 edits it, typing replaces it.
keys F2
type_text "s5xyz"
keys Return
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3_FIXED"
expect_bytes "$folder/AGN_QSO.txt" $'\rQ1BCD14Tur1 0612 001\rQ1BC14Tur1 0612 002\rS5XYZ14Tur1 0612 003'
cmp -s "$report.bak" <(printf '%s' "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3") ||
  fail "the .bak is not the report before the edit"

# The received RST, one column on: "59" is refused with a message.
keys Right F2
type_text "59"
keys Return
sleep 1
screenshot log-window-refused
keys Return                         # closes the message
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3_FIXED"
keys Escape                         # the cell's editor, if the refusal left it open
window_shown Log && keys Escape
eventually log_closed || fail "Esc did not close the log window"
eventually test "$(xdotool getwindowfocus)" = "$qso" || fail "closing the log window did not give the keyboard back"
[ "$(xdotool getwindowfocus)" = "$focus" ] || fail "the keyboard went back to another window"

# Straight on in Call: the fourth contact sends the corrected station's suffix.
type_text "t6abc"; keys Return; finish_contact 8 abc
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3_FIXED"$'\r'"$Q4"

# The editor with unsaved text: the log window shows but refuses.
click_in QSO 530 376                # "Просмотр и редактирование отчёта."
wait_window "$EDITOR"
click_in "$EDITOR" 300 300
type_text "note"
click_in QSO 700 300                # back to the QSO window, beside the editor, which stays open
keys F11
wait_window Log
eventually log_has_keyboard || fail "the log window did not take the keyboard with the editor open"
keys F2
type_text "t6abd"
keys Return
sleep 1
screenshot log-window-editor-unsaved
keys Return                         # "Save or hide the report editor first"
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3_FIXED"$'\r'"$Q4"
keys Escape
window_shown Log && keys Escape
eventually log_closed || fail "Esc did not close the log window"
click_in "$EDITOR" 20 20            # the editor to the front (it loads the report again)
click_in "$EDITOR" 340 440          # "Скрыть редактор"
for _ in $(seq 30); do window_shown "$EDITOR" || break; sleep 0.1; done

# Delete the newest contact: a question naming it (No is the default), Yes.
click_in QSO 240 150
keys F11
wait_window Log
eventually log_has_keyboard || fail "the log window did not take the keyboard"
keys Delete
sleep 1
keys Return                         # the default: No
sleep 0.5
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3_FIXED"$'\r'"$Q4"
keys Delete
sleep 1
keys y
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3_FIXED"
expect_bytes "$folder/AGN_QSO.txt" $'\rQ1BCD14Tur1 0612 001\rQ1BC14Tur1 0612 002\rS5XYZ14Tur1 0612 003\rdeleted 0612 004'
kill -KILL "$PID"; wait "$PID" 2>/dev/null || true; PID=

# Carrying on never sends the deleted contact's number again.
(cd "$WORK" && exec env "${PROGRAM_ENV[@]}" ./ravnik --continue "$folder") &
PID=$!
wait_window QSO
sleep 0.5
type_text "u"; keys Return          # a new run has no band yet: "Band?"
type_text "7zz"; keys Return; finish_contact 9 abc
expect_bytes "$report" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3_FIXED"$'\r'"$Q5"
echo "log_window: ok"
