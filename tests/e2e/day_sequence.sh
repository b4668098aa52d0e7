#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A number that went out on the air is used: with Enter Sends Message and
# cwdaemon, Enter in Call keys 001; the program is killed before the line is
# composed, and carried on, the next contact sends 002. Then an ADIF export
# with a link planted at its temporary file leaves the link's target as it
# was. The clock is frozen at 10:12 local, 06:12 UT, the first tour.
source "$(dirname "$0")/lib.bash"

PROGRAM_ENV=("${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
CONF="$XDG_CONFIG_HOME/Ravnik/ravnik.conf"
CW_PORT=$(free_port)
cwdaemon -n -d null -x n -y i -p "$CW_PORT" >"$WORK/cwdaemon.log" 2>&1 &
HELPERS+=("$!")
in_cw_log() { grep -qF "$1" "$WORK/cwdaemon.log"; }
mkdir -p "$(dirname "$CONF")"
printf '[keyer]\naddress = 127.0.0.1:%s\nesm = true\n' "$CW_PORT" >"$CONF"

start_program
generate_defaults
type_text "q"; keys Return          # "Band?": OK selects 14000
type_text "1bcd"; keys Return       # Enter Sends Message: the call and the exchange
eventually in_cw_log 'request: "Q1BCD 599 001 QRP"' || fail "001 not keyed: $(cat "$WORK/cwdaemon.log")"
folder=$(log_folder Q3AAA)
# Killed before the line is composed: the journal holds nothing.
kill -KILL "$PID"; wait "$PID" 2>/dev/null || true; PID=
expect_bytes "$folder/AGN_QSO.txt" ""

(cd "$WORK" && exec env "${PROGRAM_ENV[@]}" ./ravnik --continue "$folder") &
PID=$!
wait_window QSO
sleep 0.5
type_text "q"; keys Return
type_text "2xyz"; keys Return
eventually in_cw_log 'request: "Q2XYZ 599 002 QRP"' || fail "002 not keyed: $(cat "$WORK/cwdaemon.log")"
type_text "599"; keys Return; type_text "7"; keys Return; type_text "abc"; keys Return
type_text "599"; keys Return; keys Return
expect_bytes "$folder/Q3AAA.cbr" \
  "$EXAMPLE_HEADER"$'\r'"QSO: 14000 CW 2012-03-04 0612 Q3AAA    599 002 QRP    Q2XYZ         599 007 ABC"
[ "$(grep -c 'request: ".* 001 ' "$WORK/cwdaemon.log")" = 1 ] || fail "001 keyed twice: $(cat "$WORK/cwdaemon.log")"
kill "$PID"; wait "$PID" 2>/dev/null || true; PID=

# A link planted where the export writes its temporary file.
printf 'precious' >"$WORK/precious.txt"
ln -s "$WORK/precious.txt" "$folder/Q3AAA.adi.saving"
(cd "$WORK" && ./ravnik --adif "$folder/Q3AAA.cbr") || fail "--adif failed"
[ "$(cat "$WORK/precious.txt")" = "precious" ] || fail "written through the link: $(cat "$WORK/precious.txt")"
[ -f "$folder/Q3AAA.adi" ] && [ ! -L "$folder/Q3AAA.adi" ] || fail "the export is no regular file"
grep -q '<CALL:5>Q2XYZ' "$folder/Q3AAA.adi" || fail "the export lacks the contact"
[ ! -e "$folder/Q3AAA.adi.saving" ] && [ ! -L "$folder/Q3AAA.adi.saving" ] || fail "the temporary file was left"
echo "day sequence: ok"
