#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program beside the real rigctld (Hamlib's dummy rig) and cwdaemon
# (no hardware), set up through the settings file. Without settings, and with
# settings whose values are bad, it opens no network socket at all and loads
# nothing of the links. A settings file that is a FIFO neither hangs the start
# nor goes unreported; a links module that is missing neither.
source "$(dirname "$0")/lib.bash"

CONF="$XDG_CONFIG_HOME/Ravnik/ravnik.conf"
EDITOR="Завершение работы в тесте, проверка и завершение отчёта."

# Starts the program in a folder of its own under strace, which notes every
# socket and file it opens. Usage: start_traced NAME [OPTION...]
start_traced() {
  local name=$1
  shift
  mkdir "$WORK/$name"
  copy_program "$WORK/$name"
  (cd "$WORK/$name" && exec strace -f -qq -e trace=socket,openat -o "$WORK/sockets-$name.log" ./ravnik "$@" 2>"$WORK/stderr-$name.log") &
  PID=$!
  wait_window Cabrillo
  sleep 0.5
}

# "Сохранить отчёт и выйти" in the editor ends the program (and strace).
quit_program() {
  click_in QSO 530 376
  wait_window "$EDITOR"
  click_in "$EDITOR" 570 440
  wait_exit
}

inet_sockets() { grep -E 'socket\(AF_INET6?,' "$WORK/sockets-$1.log" || true; }
conf_opens() { grep -F "\"$CONF\"" "$WORK/sockets-$1.log" || true; }

# Colour of one screen pixel as "#RRGGBB"; the band list's rows, in screen
# coordinates (window at 109,71).
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
row_colour() { pixel $((109 + 56 + 55)) $((71 + 52 + 9 + 16 * $1)); }
band_shown() {  # 0: 7000, 1: 14000, none
  local white="#FFFFFF" r0 r1
  r0=$(row_colour 0); r1=$(row_colour 1)
  case $1 in
    0) [ "$r0" != "$white" ] && [ "$r1" = "$white" ] ;;
    1) [ "$r0" = "$white" ] && [ "$r1" != "$white" ] ;;
    none) [ "$r0" = "$white" ] && [ "$r1" = "$white" ] ;;
  esac
}

# 1. Nothing configured: the program as it always was, and no socket, not
# even for the keys the keyer would take.
start_traced plain
generate_defaults
keys F1 F2 Prior Escape
quit_program
[ -z "$(inet_sockets plain)" ] || fail "a network socket without settings: $(inet_sockets plain)"
# Nor is anything of the links loaded: their module, Qt's network and
# serial-port libraries come with the first link opened.
links_loaded() { grep -E 'ravnik-links\.so|libQt6Network|libQt6SerialPort' "$WORK/sockets-$1.log" || true; }
[ -z "$(links_loaded plain)" ] || fail "the links were loaded without settings: $(links_loaded plain)"
# Nor are C++'s standard streams set up, which would take a quarter of a
# megabyte of the C++ library at every start.
! nm -C "$RAVNIK" | grep -q 'ios_base::Init::Init' || fail "the program sets up the standard streams at start"
[ ! -s "$WORK/stderr-plain.log" ] || fail "messages without settings: $(cat "$WORK/stderr-plain.log")"
# The station data "Generate " keeps are all it writes there.
[ "$(cd "$XDG_CONFIG_HOME" && find . -type f)" = ./Ravnik/ravnik.conf ] || fail "the program wrote more than its settings"
[ "$(grep -v '^callsign=\|^location=\|^name=\|^address=\|^soapbox[12]=' "$CONF")" = "[station]" ] ||
  fail "the settings file holds more than the station data: $(cat "$CONF")"
rm "$CONF"

# 2. Bad values in the file and on the command line: a message each on
# standard error, both features off, the program works as without settings.
mkdir -p "$(dirname "$CONF")"
printf '[rig]\naddress = localhost:rig\n[keyer]\naddress = localhost\nwpm = 100\n' >"$CONF"
start_traced bad --keyer localhost:cw
generate_defaults
quit_program
[ -z "$(inet_sockets bad)" ] || fail "a network socket with bad settings: $(inet_sockets bad)"
grep -q 'rig/address "localhost:rig": not HOST:PORT; the rig link stays off' "$WORK/stderr-bad.log" ||
  fail "no message for the rig address: $(cat "$WORK/stderr-bad.log")"
grep -q 'keyer/wpm "100": not a whole number from 4 to 60; CW keying stays off' "$WORK/stderr-bad.log" ||
  fail "no message for the speed: $(cat "$WORK/stderr-bad.log")"
grep -q '^ravnik: --keyer "localhost:cw": not HOST:PORT; CW keying stays off' "$WORK/stderr-bad.log" ||
  fail "no message for --keyer: $(cat "$WORK/stderr-bad.log")"

# 3. Rig and keyer: the band follows the rig, function keys reach cwdaemon,
# a killed rigctld stops nothing. The rig's address on the command line wins
# over the file's, where nothing listens.
RIG_PORT=$(free_port)
CW_PORT=$(free_port)
rigctld -m 1 -T 127.0.0.1 -t "$RIG_PORT" -vvvv >"$WORK/rigctld.log" 2>&1 &
RIG_PID=$!
HELPERS+=("$RIG_PID")
cwdaemon -n -d null -x n -y i -p "$CW_PORT" >"$WORK/cwdaemon.log" 2>&1 &
HELPERS+=("$!")
rigctl_set() { rigctl -m 2 -r "127.0.0.1:$RIG_PORT" F "$1" 2>/dev/null; }
# The program asked rigctld for the frequency twice more since COUNT.
rig_polls() { grep -c 'rigctl_get_freq entered' "$WORK/rigctld.log" || true; }
polled_since() { [ "$(rig_polls)" -ge $(($1 + 2)) ]; }
# Sets the frequency and waits until the program has read it.
rig_moved() {
  rigctl_set "$1" || fail "rigctld does not answer"
  local since
  since=$(rig_polls)
  eventually polled_since "$since" || fail "the program did not read the rig after $1 Hz"
}
eventually rigctl_set 14025000 || fail "rigctld does not answer"
printf '[rig]\naddress = 127.0.0.1:%s\n[keyer]\naddress = 127.0.0.1:%s\n' "$(free_port)" "$CW_PORT" >"$CONF"
start_traced linked --rig "127.0.0.1:$RIG_PORT"
generate_defaults
[ -n "$(inet_sockets linked)" ] || fail "strace saw no socket of the rig link"
links_loaded linked | grep -q '/ravnik-links\.so"' || fail "the links module was not loaded from beside the program"
# The settings file is read once at the start and once more by "Generate "
# keeping the station data (written whole beside it), never so that it may block.
[ "$(conf_opens linked | wc -l)" = 2 ] || fail "ravnik.conf not read twice: $(conf_opens linked)"
! conf_opens linked | grep -v O_NONBLOCK || fail "ravnik.conf opened so that it may block: $(conf_opens linked)"
eventually band_shown 1 || fail "band 14000 not shown: $(row_colour 0) $(row_colour 1)"
rigctl_set 7010000
eventually band_shown 0 || fail "band 7000 not shown: $(row_colour 0) $(row_colour 1)"
screenshot station_link_7000
# Outside the bands the list keeps its band.
rig_moved 10100000
band_shown 0 || fail "the band list changed outside the bands: $(row_colour 0) $(row_colour 1)"
screenshot station_link_outside
rigctl_set 14025000
eventually band_shown 1 || fail "band 14000 not shown again"

keys F1
in_cw_log() { grep -qF "$1" "$WORK/cwdaemon.log"; }
eventually in_cw_log 'request: "CQ KORVANE Q3AAA Q3AAA TEST"' || fail "cwdaemon did not get F1: $(cat "$WORK/cwdaemon.log")"

type_text "q1bcd"; keys Return
keys F5
eventually in_cw_log 'request: "Q1BCD"' || fail "cwdaemon did not get F5"
# The rig leaves the bands in the middle of the contact: it stays on 14000.
rig_moved 10110000
band_shown 1 || fail "the band list changed in the middle of a contact: $(row_colour 0) $(row_colour 1)"
screenshot station_link_outside_mid_contact
type_text "599"; keys Return
kill "$RIG_PID"; wait "$RIG_PID" 2>/dev/null || true; RIG_PID=
type_text "5"; keys Return
type_text "xyz"; keys Return
keys F2
eventually in_cw_log 'request: "599 001 QRP"' || fail "cwdaemon did not get F2"
type_text "599"; keys Return
keys Return
screenshot station_link_no_rig
# The whole report: the header and the one contact on 14000.
line_recorded() {
  [[ "$(cat "$WORK"/linked/Q3AAA_*/Q3AAA.cbr)" =~ ^"$EXAMPLE_HEADER"$'\r'"QSO: 14000 CW "[0-9-]+" "[0-9]{4}" Q3AAA    599 001 QRP    Q1BCD         599 005 XYZ"$ ]]
}
eventually line_recorded || fail "the contact was not recorded on 14000: $(od -c "$WORK"/linked/Q3AAA_*/Q3AAA.cbr | tail -4)"
# No message box came up ("Band?" and the like): the QSO window is the only one.
windows=$(for w in $(xdotool search --onlyvisible --name '.'); do xdotool getwindowname "$w"; done | sort | tr '\n' '|')
[ "$windows" = "QSO|" ] || fail "windows other than the QSO window: $windows"
# "+" and "-" in a callsign are cwdaemon's speed commands: they never reach it.
type_text "q2+x-y"
keys F5
eventually in_cw_log 'request: "Q2XY"' || fail "cwdaemon did not get the callsign: $(tail -5 "$WORK/cwdaemon.log")"
! grep 'request: ' "$WORK/cwdaemon.log" | grep -qF -e '+' -e '-' ||
  fail "cwdaemon got a speed command: $(grep 'request: ' "$WORK/cwdaemon.log" | grep -F -e '+' -e '-')"
quit_program

# 4. The settings file is a FIFO: the program starts all the same, names the
# problem on standard error and in its window, and opens no socket.
rm -f "$CONF"
mkfifo "$CONF"
start_traced fifo
grep -qF "ravnik: $CONF: not a regular file; its settings are ignored" "$WORK/stderr-fifo.log" ||
  fail "no message for the FIFO: $(cat "$WORK/stderr-fifo.log")"
# "Generate " says that the station data were not kept there.
keys Return Return Return Return Return Return Return
wait_window Information
keys Return
wait_window QSO
sleep 0.5
screenshot station_link_fifo
quit_program
[ -z "$(inet_sockets fifo)" ] || fail "a network socket with an unread settings file: $(inet_sockets fifo)"

# 5. The links module is missing (a broken install): the program says so on
# standard error, the rig is never reached, the windows work as ever.
rm -f "$CONF"
mkdir "$WORK/nolinks"
cp "$RAVNIK" "$WORK/nolinks/ravnik"
(cd "$WORK/nolinks" && exec ./ravnik --rig "127.0.0.1:$(free_port)" 2>"$WORK/stderr-nolinks.log") &
PID=$!
wait_window Cabrillo
generate_defaults
grep -q '^ravnik: the rig, keyer and cluster links cannot be loaded: ravnik-links.so is neither beside the program nor in ' \
  "$WORK/stderr-nolinks.log" || fail "no message for the missing links: $(cat "$WORK/stderr-nolinks.log")"
screenshot station_link_nolinks
quit_program
echo "station_link: ok"
