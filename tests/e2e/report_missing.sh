#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The report deleted while the program runs: three contacts, the file
# removed, a fourth contact. The report is written again with the header and
# all four lines, the program says so once, and the finish ends the program
# with all four and "END-OF-LOG:". Then the same with the editor opened (and
# hidden again) after the first contact. The clock is frozen at 10:12 local,
# 06:12 UT.
source "$(dirname "$0")/lib.bash"

PROGRAM_ENV=("${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
EDITOR="Завершение работы в тесте, проверка и завершение отчёта."
Q2="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 BCD    Q1BC          599 006 XYZ"
Q3="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 003 BC     R2DEFG        599 007 XYZ"
Q4="QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 004 DEFG   Q5MNO         599 008 ABC"

# The rest of a contact once its callsign is typed and closed.
finish_contact() {
  type_text "599"; keys Return
  type_text "$1"; keys Return
  type_text "$2"; keys Return
  type_text "599"; keys Return
  keys Return
}

scenario() {
  local mode=$1
  start_program
  generate_defaults
  type_text "q"; keys Return          # "Band?": OK selects 14000
  type_text "1bcd"; keys Return; finish_contact 5 xyz
  local folder
  folder=$(log_folder Q3AAA)
  if [ "$mode" = editor ]; then
    click_in QSO 530 376              # "Просмотр и редактирование отчёта."
    wait_window "$EDITOR"
    click_in "$EDITOR" 348 440        # "Скрыть редактор"
    wait_window QSO
    sleep 0.5
  fi
  type_text "q1bc"; keys Return; finish_contact 6 xyz
  type_text "r2defg"; keys Return; finish_contact 7 xyz
  expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"
  rm "$folder/Q3AAA.cbr"
  type_text "q5mno"; keys Return; finish_contact 8 abc
  expect_bytes "$folder/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"$'\r'"$Q4"
  wait_window Information             # "The report was missing; ..." once
  screenshot "report_missing_$mode"
  keys Return                         # OK
  sleep 0.5
  window_shown Information && fail "$mode: a second message box"
  click_in QSO 530 376                # the editor, then "Сохранить отчёт и выйти"
  wait_window "$EDITOR"
  click_in "$EDITOR" 570 440
  wait_exit
  expect_bytes "$folder/Q3AAA.cbr" "$(printf '%s' "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"$'\r'"$Q2"$'\r'"$Q3"$'\r'"$Q4"$'\rEND-OF-LOG:' | sed 's/\r/\r\n/g')"
  rm -rf "${WORK:?}"/Q3AAA_* "${WORK:?}"/.Q3AAA_*.serial   # the next scenario starts its day afresh
}

scenario plain
scenario editor
echo "report_missing: ok"
