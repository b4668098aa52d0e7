#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Station window: typed data, "Generate " from the keyboard, the header bytes,
# the QSO window, the editor and the exit chain; then "Cancel" on a new start.
source "$(dirname "$0")/lib.bash"

start_program
screenshot station_window
# The callsign box has the focus with its text selected: typing replaces it.
type_text "r3abc/p"
keys Return        # location
type_text "ko85ut"
keys Return        # name
type_text "Ivan"
keys Return Return Return Return   # address, soapbox lines, "Generate "
keys Return        # presses "Generate "
wait_window QSO
window_shown Cabrillo && fail "station window still shown"
screenshot qso_window

folder=$(log_folder R3ABC)
expect_bytes "$folder/AGN_QSO.txt" ""
expect_bytes "$folder/R3ABC.cbr" $'START-OF-LOG: 2.0\rCONTEST:  KORVANE.\rCREATED-BY: Ravnik v.1.95\rCALLSIGN: R3ABC\rLOCATION: KO85UT\rNAME:  Ivan\rADDRESS:PO Box 0, Sample Town\rSOAPBOX:  E-mail: none\rSOAPBOX:  5 W, wire antenna'

# "Просмотр и редактирование отчёта." shows the editor.
click_in QSO 530 376
wait_window "Завершение работы в тесте, проверка и завершение отчёта."
screenshot editor_window
# "Сохранить отчёт и выйти" ends the program.
click_in "Завершение работы в тесте, проверка и завершение отчёта." 570 440
wait_exit

# "Cancel" right after start ends the program and creates nothing.
rm -rf "${WORK:?}"/*
start_program
click_in Cabrillo 510 372
wait_exit
[ -z "$(find "$WORK" -mindepth 1 -type d)" ] || fail "Cancel created a folder"
echo "station window: ok"
