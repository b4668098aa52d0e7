#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The ADIF export as a general logbook reads it: a public parser
# (adif-parser-ts from npm) takes every record back, with the station's
# locator and operator from the report's header and the rig's frequency
# where one was kept beside the report.
set -euo pipefail
RAVNIK=$(readlink -f "$1")
BUILD=$(readlink -f "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PARSER=$BUILD/npm-adif-parser
if [ ! -d "$PARSER/node_modules/adif-parser-ts" ]; then
  mkdir -p "$PARSER"
  npm install --prefix "$PARSER" --no-audit --no-fund --silent adif-parser-ts@0.7.7 >/dev/null ||
    fail "npm could not install adif-parser-ts"
fi

{
  printf 'START-OF-LOG: 2.0\rCONTEST:  KORVANE.\rCREATED-BY: Ravnik v.1.95\rCALLSIGN: Q3AAA\r'
  printf 'LOCATION: KO85TS\rNAME:  A. Sample\rADDRESS:Box 0\rSOAPBOX: \rSOAPBOX: '
  printf '\rQSO: 14000 CW 2012-03-04 0612 Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ'
  printf '\rQSO:  7000 CW 2012-03-04 0640 Q3AAA    599 002 BCD    Q2EFG         579 017 QRP'
  printf '\rQSO: 14000 CW 2012-03-04 0701 Q3AAA    599 003 EFG    Q4HIJ         599 101 ABC'
} >"$WORK/Q3AAA.cbr"
# Contacts 1 and 2 were recorded with the rig reporting its frequency.
printf '001 14025300\n002 7012000\n' >"$WORK/Q3AAA.frq"
"$RAVNIK" --adif "$WORK/Q3AAA.cbr" 2>"$WORK/err" || fail "status $?: $(cat "$WORK/err")"

NODE_PATH=$PARSER/node_modules node - "$WORK/Q3AAA.adi" >"$WORK/records" <<'JS' || fail "the parser refused the file"
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');
const parsed = AdifParser.parseAdi(fs.readFileSync(process.argv[2], 'latin1'));
if (parsed.header.adif_ver !== '3.1.4') throw new Error('header: ' + JSON.stringify(parsed.header));
for (const r of parsed.records)
  console.log([r.call, r.band, r.freq || '-', r.stx, r.srx_string, r.operator, r.my_gridsquare,
               r.station_callsign].join(' '));
JS
expected='Q1BCD 20M 14.025300 1 XYZ Q3AAA KO85TS Q3AAA
Q2EFG 40M 7.012000 2 QRP Q3AAA KO85TS Q3AAA
Q4HIJ 20M - 3 ABC Q3AAA KO85TS Q3AAA'
[ "$(cat "$WORK/records")" = "$expected" ] || fail "records read back: $(cat "$WORK/records")"
echo "adif-parser-ts read $(wc -l <"$WORK/records") records"
