#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The band map beside the real rigctld (Hamlib's dummy rig) and a local DX
# cluster of our own: the program logs in with the station's callsign,
# refuses the server's telnet options, shows the spots of the band, and
# Ctrl+Up / Ctrl+Down tune the rig to the next spot worth calling, skipping
# the stations worked in this tour, with the callsign in Call. After the
# server drops the link the program connects again and spots keep coming.
source "$(dirname "$0")/lib.bash"

SERVER="$OUT/ravnik_cluster_server"
[ -x "$SERVER" ] || fail "no test cluster at $SERVER"
RIG_PORT=$(free_port)
CLUSTER_PORT=$(free_port)
rigctld -m 1 -T 127.0.0.1 -t "$RIG_PORT" >"$WORK/rigctld.log" 2>&1 &
HELPERS+=("$!")
rig_freq() { rigctl -m 2 -r "127.0.0.1:$RIG_PORT" f 2>/dev/null; }
rig_at() { [ "$(rig_freq)" = "$1" ]; }
eventually rigctl -m 2 -r "127.0.0.1:$RIG_PORT" F 7010000 2>/dev/null || fail "rigctld does not answer"

SPOTS="$WORK/spots.txt"
cat >"$SPOTS" <<'SPOTS'
DX de Q9SK-#:     7005.0  Q1LOW          CW    14 dB  24 WPM  CQ      0611Z
DX de Q9SK-#:     7011.0  Q1WKD          CW    20 dB  26 WPM  CQ      0611Z
DX de Q8DX:       7012.5  Q1NEW        korvane                        0611Z
DX de Q9SK-#:     7015.0  Q1TOP          CW     9 dB  22 WPM  CQ      0612Z
DX de Q9SK-#:    14000.0  Q1TWN          CW    31 dB  28 WPM  CQ      0612Z
DX de Q9SK-#:     3525.0  Q1OFF          CW    31 dB  28 WPM  CQ      0612Z
SPOTS
"$SERVER" "$CLUSTER_PORT" "$SPOTS" "$WORK/cluster.log" "$WORK/drop" >"$WORK/server.out" 2>&1 &
HELPERS+=("$!")
served() { grep -c "^$1" "$WORK/cluster.log" 2>/dev/null || true; }

# A frozen clock in the first tour: 10:12:30 local is 06:12:30 UT.
mkdir -p "$WORK/cfg/Ravnik"
printf '[rig]\naddress = 127.0.0.1:%s\n' "$RIG_PORT" >"$WORK/cfg/Ravnik/ravnik.conf"
PROGRAM_ENV=(XDG_CONFIG_HOME="$WORK/cfg" "${FAKE_CLOCK[@]}" FAKETIME="2012-03-04 10:12:30")
copy_program "$WORK"
(cd "$WORK" && exec env "${PROGRAM_ENV[@]}" ./ravnik --cluster "127.0.0.1:$CLUSTER_PORT" 2>"$WORK/stderr.log") &
PID=$!
wait_window Cabrillo
sleep 0.5
generate_defaults

# The login is the station's callsign; every option offered is refused.
logged_in() { [ "$(served 'login Q3AAA')" -ge "$1" ]; }
eventually logged_in 1 || fail "no login Q3AAA: $(cat "$WORK/cluster.log" 2>/dev/null)"
grep -q '^option ff fe 01$' "$WORK/cluster.log" || fail "WILL ECHO not refused: $(cat "$WORK/cluster.log")"
grep -q '^option ff fc 18$' "$WORK/cluster.log" || fail "DO TERMINAL-TYPE not refused: $(cat "$WORK/cluster.log")"

# Q1WKD worked on 7000 in this tour (the band follows the rig at 7010.0).
type_text "q1wkd"; keys Return
type_text "599"; keys Return
type_text "5"; keys Return
type_text "xyz"; keys Return
type_text "599"; keys Return
keys Return
REPORT=$(ls "$WORK"/Q3AAA_*/Q3AAA.cbr)
recorded() { grep -q "QSO:  7000 CW .* $1 " "$REPORT"; }
eventually recorded Q1WKD || fail "Q1WKD not recorded on 7000: $(tr '\r' '\n' <"$REPORT" | tail -2)"

keys F10
wait_window "Band map"
sleep 1
screenshot band_map
# Beside the QSO window, not over it; the QSO window keeps the keyboard.
qso_win=$(xdotool search --onlyvisible --name '^QSO$' | head -1)
map_win=$(xdotool search --onlyvisible --name '^Band map$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$qso_win" | sed 's/^/QSO_/')"
eval "$(xdotool getwindowgeometry --shell "$map_win" | sed 's/^/MAP_/')"
[ "$MAP_X" -ge $((QSO_X + QSO_WIDTH)) ] || fail "the band map covers the QSO window: $MAP_X < $QSO_X + $QSO_WIDTH"

# Ctrl+Up from 7010.0: over the worked Q1WKD to 7012.5, Q1NEW into Call.
keys ctrl+Up
eventually rig_at 7012500 || fail "Ctrl+Up did not tune to 7012500: $(rig_freq)"
screenshot band_map_jump
# Enter works the contact with the callsign put there.
keys Return
type_text "599"; keys Return
type_text "7"; keys Return
type_text "abc"; keys Return
type_text "599"; keys Return
keys Return
eventually recorded Q1NEW || fail "Q1NEW not recorded: $(tr '\r' '\n' <"$REPORT" | tail -2)"
sleep 1
keys ctrl+Up
eventually rig_at 7015000 || fail "the second Ctrl+Up did not tune to 7015000: $(rig_freq)"
sleep 1
# Down from 7015.0 over Q1NEW and Q1WKD, both worked in this tour.
keys ctrl+Down
eventually rig_at 7005000 || fail "Ctrl+Down did not skip to 7005000: $(rig_freq)"
sleep 1
keys Return
type_text "599"; keys Return
type_text "9"; keys Return
type_text "qrp"; keys Return
type_text "599"; keys Return
keys Return
eventually recorded Q1LOW || fail "Q1LOW not in Call after Ctrl+Down: $(tr '\r' '\n' <"$REPORT" | tail -2)"
screenshot band_map_worked

# The server drops the link; a spot it has since comes on the next one.
echo 'DX de Q9SK-#:     7020.0  Q1LATE         CW    12 dB  25 WPM  CQ      0613Z' >>"$SPOTS"
touch "$WORK/drop"
# The first pause after a drop is two seconds.
for _ in $(seq 100); do logged_in 2 && break; sleep 0.1; done
logged_in 2 || fail "no second login after the drop: $(cat "$WORK/cluster.log")"
sleep 1
keys ctrl+Up
eventually rig_at 7015000 || fail "Ctrl+Up after the drop did not tune to 7015000: $(rig_freq)"
sleep 1
keys ctrl+Up
eventually rig_at 7020000 || fail "the spot sent after the drop did not come: $(rig_freq)"
screenshot band_map_again
# Nothing but the login went to the server: no posting, no commands.
[ "$(grep -c '^line' "$WORK/cluster.log" || true)" = 0 ] || fail "lines sent to the cluster: $(grep '^line' "$WORK/cluster.log")"
[ ! -s "$WORK/stderr.log" ] || fail "messages on standard error: $(cat "$WORK/stderr.log")"
echo "band_map: ok"
