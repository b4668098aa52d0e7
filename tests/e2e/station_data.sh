#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The station data typed once are offered at the next start: "Generate "
# keeps them in the settings file, beside what else it holds; a damaged
# value falls back to its default alone.
source "$(dirname "$0")/lib.bash"

PROGRAM_ENV=("${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
CONF="$XDG_CONFIG_HOME/Ravnik/ravnik.conf"
mkdir -p "$(dirname "$CONF")"
printf '; the operator'"'"'s own\n[tour]\ncallsigns = /nowhere/calls.txt\n' >"$CONF"

start_program
type_text "q9zz"                    # the callsign box opens selected whole
keys Return
type_text "ko85"; keys Return       # locator
type_text "Ivan"; keys Return       # name
keys Return Return Return Return    # address, soapboxes, "Generate "
wait_window QSO
header() {
  printf 'START-OF-LOG: 2.0\rCONTEST:  KORVANE.\rCREATED-BY: Ravnik v.1.95\rCALLSIGN: Q9ZZ\rLOCATION: KO85\rNAME:  %s\rADDRESS:PO Box 0, Sample Town\rSOAPBOX:  E-mail: none\rSOAPBOX:  5 W, wire antenna' "$1"
}
folder=$(log_folder Q9ZZ)
expect_bytes "$folder/Q9ZZ.cbr" "$(header Ivan)"
grep -qx 'callsigns *= */nowhere/calls.txt' "$CONF" || fail "the tour section was lost: $(cat "$CONF")"
grep -qx 'callsign *= *q9zz' "$CONF" || fail "the callsign was not kept: $(cat "$CONF")"
kill "$PID"; wait "$PID" 2>/dev/null || true; PID=

# A name no one could type: that box alone has its default again.
sed -i 's/^name *=.*/name = '"$(printf 'x%.0s' $(seq 300))"'/' "$CONF"
launch "$WORK" ./ravnik
screenshot station_data_kept
keys Return Return Return Return Return Return Return
keys Escape                         # "Continue today's log?": No, a log of its own
wait_window QSO
expect_bytes "${folder}_2/Q9ZZ.cbr" "$(header 'A. Sample')"
kill "$PID"; wait "$PID" 2>/dev/null || true; PID=
echo "station data: ok"
