#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The settings window of the real program by keyboard alone: F9 in the QSO
# window, Tab to the speed, Save; the settings file holds the new speed and
# what it held before. Esc closes it again without writing.
source "$(dirname "$0")/lib.bash"

CONF="$XDG_CONFIG_HOME/Ravnik/ravnik.conf"
mkdir -p "$(dirname "$CONF")"
printf '; the operator'"'"'s own\n[keyer]\nwpm = 26\n[other]\nkept = 1\n' >"$CONF"

start_program
generate_defaults
keys F9
wait_window Settings
screenshot settings_window
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab   # the station data, rig, "Try", keyer: the speed (no cwdaemon box while none)
type_text "32"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab   # on to "Save"
keys Return
eventually bash -c '! xdotool search --onlyvisible --name "^Settings\$" >/dev/null 2>&1' ||
  fail "the settings window stayed open"
written() { grep -qx 'wpm=32' "$CONF"; }
eventually written || fail "the speed was not saved: $(cat "$CONF")"
head -1 "$CONF" | grep -qx "; the operator's own" || fail "the comment was lost: $(cat "$CONF")"
grep -qx 'kept = 1' "$CONF" || fail "another group was lost: $(cat "$CONF")"
grep -qx 'callsign=q3aaa' "$CONF" || fail "the station data Generate kept are not there: $(cat "$CONF")"
[ "$(grep -c '^wpm' "$CONF")" = 1 ] || fail "the speed is there twice: $(cat "$CONF")"
cp "$CONF" "$WORK/saved.conf"

# The QSO window has the keyboard again; Esc closes the window unsaved.
keys F9
wait_window Settings
type_text "q9zz"
keys Escape
eventually bash -c '! xdotool search --onlyvisible --name "^Settings\$" >/dev/null 2>&1' ||
  fail "Esc did not close the settings window"
cmp -s "$CONF" "$WORK/saved.conf" || fail "Esc wrote the file: $(cat "$CONF")"
kill "$PID"; wait "$PID" 2>/dev/null || true; PID=
echo "settings window: ok"
