#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# UT from the system's UTC in the zone the program runs in, with the offset
# box untouched: UTC-8 at 22:05 local on 3 March logs 06:05 UT on 4 March;
# India (+5:30) at 11:40 local logs 06:10, the first tour, where a received
# /QRP suffix stays whole; Berlin running across the change to summer time
# keeps UT right.
source "$(dirname "$0")/lib.bash"

FAKE=("${FAKE_CLOCK[@]}")

contact() {
  type_text "$1"; keys Return
  type_text "599"; keys Return
  type_text "$2"; keys Return
  type_text "$3"; keys Return
  type_text "599"; keys Return
  keys Return
}

last_line() { tr '\r' '\n' <"$1" | tail -1; }
line_is() { [ "$(last_line "$1")" = "$2" ]; }
expect_line() {
  eventually line_is "$1" "$2" || fail "$3: last line '$(last_line "$1")', expected '$2'"
}
stop() { kill "$PID"; wait "$PID" 2>/dev/null || true; PID=; rm -rf "${WORK:?}"/Q3AAA_*; }

# West of UTC-6: the local date is the day before.
PROGRAM_ENV=(TZ=Etc/GMT+8 "${FAKE[@]}" FAKETIME="2012-03-03 22:05:00")
start_program
generate_defaults
type_text "q"; keys Return                       # "Band?": OK selects 14000
contact 1bcd 5 xyz
expect_line "$(log_folder Q3AAA)/Q3AAA.cbr" \
  "QSO: 14000 CW 2012-03-04 0605 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ" "UTC-8"
stop

# Half an hour: 11:40 local is 06:10 UT, the first tour.
PROGRAM_ENV=(TZ=Asia/Kolkata "${FAKE[@]}" FAKETIME="2012-03-04 11:40:00")
start_program
generate_defaults
type_text "q"; keys Return
contact 1bcd/qrp 5 xyz
folder=$(log_folder Q3AAA)
expect_line "$folder/Q3AAA.cbr" \
  "QSO: 14000 CW 2012-03-04 0610 Q3AAA    599 001 QRP    Q1BCD/QRP     599 005 XYZ" "Kolkata"
eventually grep -q $'\rQ1BCD/QRP14Tur1 0610 001' "$folder/AGN_QSO.txt" || fail "Kolkata: journal $(tr '\r' '\n' <"$folder/AGN_QSO.txt")"
# The next sends BCD/QRP; the station worked sends XYZ/QRP, logged whole.
contact q2xyz 6 xyz/qrp
expect_line "$folder/Q3AAA.cbr" \
  "QSO: 14000 CW 2012-03-04 0610 Q3AAA    599 002 BCD/QRP Q2XYZ         599    006 XYZ/QRP" "/QRP"
stop

# Berlin, 01:59:50 CET: ten seconds later it is 03:00 CEST, 01:00 UT.
PROGRAM_ENV=(TZ=Europe/Berlin "${FAKE[@]}" FAKETIME="@2012-03-25 01:59:50")
start_program
generate_defaults
sleep 12
type_text "q"; keys Return
contact 1bcd 5 xyz
expect_line "$(log_folder Q3AAA)/Q3AAA.cbr" \
  "QSO: 14000 CW 2012-03-25 0100 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ" "summer time"
stop
echo "ut_zones: ok"
