#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole contest in the real program: generate, three contacts typed with
# the keyboard (the third a repeat, whose indicator shows), the editor, and
# "Сохранить отчёт и выйти" ending the program.
source "$(dirname "$0")/lib.bash"

EDITOR="Завершение работы в тесте, проверка и завершение отчёта."
Q2="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q1BC          599 007 ABC"
Q3="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 003 BC     Q1BCD         599 009 ABC"

# Colour of one screen pixel as "r,g,b".
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o 'srgb([0-9,]*)' | tr -d 'srgb()'; }
# The repeat indicator's box, in screen coordinates (window at 109,71).
indicator_colour() { pixel $((109 + 176 + 160)) $((71 + 170 + 12)); }
indicator_shown() { [ "$(indicator_colour)" = "192,220,192" ]; }

start_program
generate_defaults
set_date_and_ut 2012-03-04 0612
first_contact                     # composes the line, focus on "Записать"
screenshot qso_composed
keys Return                       # records
expect_bytes "$(log_folder Q3AAA)/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"

type_text "q1bc"; keys Return
type_text "599"; keys Return
type_text "7"; keys Return
type_text "abc"; keys Return
type_text "599"; keys Return
keys Return

expect_bytes "$(log_folder Q3AAA)/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"
indicator_shown && fail "repeat indicator shown too early"
type_text "q1bcd"; keys Return
eventually indicator_shown || fail "repeat indicator not shown: $(indicator_colour)"
screenshot qso_repeat
type_text "599"; keys Return
type_text "9"; keys Return
type_text "abc"; keys Return
type_text "599"; keys Return
keys Return
expect_bytes "$(log_folder Q3AAA)/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"
indicator_shown && fail "repeat indicator still shown after recording"

folder=$(log_folder Q3AAA)
expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"
expect_bytes "$folder/AGN_QSO.txt" $'\rQ1BCD14Tur1 0612 001\rQ1BC14Tur1 0612 002\rQ1BCD14Tur1 0612 003'

click_in QSO 530 376              # "Просмотр и редактирование отчёта."
wait_window "$EDITOR"
screenshot editor_loaded
click_in "$EDITOR" 570 440        # "Сохранить отчёт и выйти"
wait_exit
expect_bytes "$folder/Q3AAA.cbr" "$(printf '%s' "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"$'\rEND-OF-LOG:' | sed 's/\r/\r\n/g')"
echo "contest: ok"
