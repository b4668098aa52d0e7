#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A run station keying through its rig: the real program set up by its
# settings file to key CW through rigctld (Hamlib's dummy rig) with Enter
# Sends Message. A contact worked with Enter alone keys the call and the
# exchange, then the thanks; the rig's frequency goes with the contact into
# the ADIF export at the finish.
source "$(dirname "$0")/lib.bash"

CONF="$XDG_CONFIG_HOME/Ravnik/ravnik.conf"
EDITOR="Завершение работы в тесте, проверка и завершение отчёта."
RIG_PORT=$(shuf -i 20000-32000 -n 1)
while grep -qi "$(printf ':%04X ' "$RIG_PORT")" /proc/net/tcp /proc/net/tcp6 2>/dev/null; do
  RIG_PORT=$(shuf -i 20000-32000 -n 1)
done
rigctld -m 1 -T 127.0.0.1 -t "$RIG_PORT" -vvvvv >"$WORK/rigctld.log" 2>&1 &
HELPERS+=("$!")
rigctl_set() { rigctl -m 2 -r "127.0.0.1:$RIG_PORT" F "$1" 2>/dev/null; }
eventually rigctl_set 14025300 || fail "rigctld does not answer"
# The texts rigctld was given to key, one per line.
morse() { sed -n "s/.*rigctl(d): b 'currVFO' ' \(.*\)' '' ''.*/\1/p" "$WORK/rigctld.log"; }
morse_is() { [ "$(morse | tr '\n' '|')" = "$1" ]; }

mkdir -p "$(dirname "$CONF")"
printf '[rig]\naddress = 127.0.0.1:%s\n[keyer]\naddress = rig\nesm = true\n' "$RIG_PORT" >"$CONF"
start_program
generate_defaults
eventually morse_is "" || fail "keyed before any key"
# The rig has picked 14000: no "Band?" this time.
type_text "q1bcd"; keys Return
type_text "599"; keys Return
type_text "5"; keys Return
type_text "xyz"; keys Return
type_text "599"; keys Return
# Enter took the call: its exchange went out with it; the thanks with the
# record, by Enter on the record button.
eventually morse_is "Q1BCD 599 001 QRP|" || fail "rigctld was given: $(morse | tr '\n' '|')"
keys Return
eventually morse_is "Q1BCD 599 001 QRP|TU|" || fail "no thanks at recording: $(morse | tr '\n' '|')"
grep -q "rigctl(d): L 'currVFO' 'KEYSPD' '24'" "$WORK/rigctld.log" || fail "the speed was not set"
screenshot rig_keying

click_in QSO 530 376
wait_window "$EDITOR"
click_in "$EDITOR" 570 440
wait_exit
FOLDER=$(log_folder Q3AAA)
[ "$(cat "$FOLDER/Q3AAA.frq")" = "1 14025300" ] || fail "frequency kept: $(cat "$FOLDER/Q3AAA.frq")"
grep -q '<CALL:5>Q1BCD <QSO_DATE:8>[0-9]\{8\} <TIME_ON:4>[0-9]\{4\} <BAND:3>20M <FREQ:9>14.025300 <MODE:2>CW ' \
  "$FOLDER/Q3AAA.adi" || fail "no FREQ in the export: $(tail -1 "$FOLDER/Q3AAA.adi")"
grep -q '<OPERATOR:5>Q3AAA <MY_GRIDSQUARE:6>AA00AA <CONTEST_ID:7>KORVANE <EOR>' "$FOLDER/Q3AAA.adi" ||
  fail "no station fields in the export: $(tail -1 "$FOLDER/Q3AAA.adi")"
echo "rig_keying: ok"
