#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A Winkeyer on a serial port: the real program started with --keyer on the
# pseudo-terminal of our Winkeyer emulator. Host open and the speed reach
# the device; F1 goes into its buffer; Esc clears it; a paddle break-in stops
# the rest of a long message; an XOFF holds the writing until it clears; the
# device unplugged mid-message is opened again once it is back, the rest of
# the message not keyed; the end of the program closes host mode.
source "$(dirname "$0")/lib.bash"

EMULATOR="$OUT/winkeyer_emulator"
[ -x "$EMULATOR" ] || fail "no $EMULATOR"
CONF="$XDG_CONFIG_HOME/Ravnik/ravnik.conf"
EDITOR="Завершение работы в тесте, проверка и завершение отчёта."
LOG="$WORK/winkeyer.log"
CONTROL="$WORK/winkeyer.control"
mkfifo "$CONTROL"
: >"$LOG"
"$EMULATOR" --control "$CONTROL" --log "$LOG" --char-ms 60 >"$WORK/winkeyer.path" &
HELPERS+=("$!")
eventually test -s "$WORK/winkeyer.path" || fail "the emulator gave no device"
DEVICE=$(head -1 "$WORK/winkeyer.path")
[[ "$DEVICE" == /dev/pts/* ]] || fail "device: $DEVICE"

device() { echo "$1" >"$CONTROL"; }
# What the program put into the device's buffer, all of it in order.
buffered() { sed -n 's/^text //p' "$LOG" | tr -d '\n'; }
buffered_is() { [ "$(buffered)" = "$1" ]; }
# TEXT after what was there, with or without the word space before it.
then_buffered() { buffered_is "$1$2" || buffered_is "$1 $2"; }
has_event() { grep -qx "$1" "$LOG"; }
count() { grep -cx "$1" "$LOG" || true; }
# The keyer's status line, below the QSO line on the right (window at 109,71),
# as a checksum of its pixels: "Winkeyer v31" and "not reached" differ.
status_line() { import -window root -crop 330x18+400+404 -depth 8 rgb:- | md5sum; }

LONG="LONG$(printf ' EEEEEEEEE%.0s' $(seq 20)) END"
mkdir -p "$(dirname "$CONF")"
printf '[keyer]\nf6 = %s\n' "$LONG" >"$CONF"
copy_program "$WORK"
(cd "$WORK" && exec ./ravnik --keyer "$DEVICE" 2>"$WORK/stderr.log") &
PID=$!
wait_window Cabrillo
sleep 0.5
generate_defaults

eventually has_event "host open" || fail "no host open: $(cat "$LOG")"
eventually has_event "speed 24" || fail "no speed: $(cat "$LOG")"
[ "$(head -1 "$LOG")" = "host open" ] || fail "before host open: $(head -1 "$LOG")"
buffered_is "" || fail "keyed before any key: $(buffered)"

REACHED=$(status_line)
keys F1
eventually buffered_is "CQ KORVANE Q3AAA Q3AAA TEST" || fail "F1 put: $(buffered)"
keys Escape
eventually has_event "clear" || fail "Esc sent no clear buffer"
screenshot winkeyer

# A paddle touch in the middle of a long message: nothing more of it goes.
sent=$(buffered)
keys F6
eventually test "$(buffered | wc -c)" -gt $((${#sent} + 5)) || fail "F6 put nothing"
device break-in
sleep 0.5
after=$(buffered)
sleep 2
[ "$(buffered)" = "$after" ] || fail "written after the break-in: $(buffered)"
[[ "$after" != *END ]] || fail "the whole long message went: break-in came too late"

# XOFF holds the writing until the device lets it go.
device xoff
sleep 0.5
keys F3
sleep 1.5
[ "$(buffered)" = "$after" ] || fail "written under XOFF: $(buffered)"
device xon
eventually then_buffered "$after" TU || fail "after XOFF: $(buffered)"

# Unplugged mid-message, plugged in again on the same path.
keys F6
eventually test "$(buffered | wc -c)" -gt $((${#after} + 8)) || fail "F6 put nothing"
device vanish
eventually test "$(status_line)" != "$REACHED" || fail "the status line still says reached"
screenshot winkeyer-not-reached
sleep 1
device back
eventually has_event "back" || fail "the emulator did not come back: $(tail -3 "$LOG")"
grep -qx "not back" "$LOG" && fail "the pseudo-terminal's number was taken meanwhile"
# Tried again every few seconds.
for _ in 1 2; do eventually test "$(count "host open")" -ge 2 && break; done
[ "$(count "host open")" -ge 2 ] || fail "not opened again: $(tail -5 "$LOG")"
eventually test "$(status_line)" = "$REACHED" || fail "the status line does not say reached again"
before=$(buffered)
sleep 1
[ "$(buffered)" = "$before" ] || fail "the rest of the old message went after the return: $(buffered)"
keys F3
eventually then_buffered "$before" TU || fail "after the return: $(buffered)"
[ "$(count "speed 24")" -ge 2 ] || fail "the speed was not set again"

# The end of the program: host close, the paddles key alone.
click_in QSO 530 376
wait_window "$EDITOR"
click_in "$EDITOR" 570 440
wait_exit
eventually has_event "host close" || fail "no host close at the end: $(tail -3 "$LOG")"
[ "$(tail -1 "$LOG")" = "host close" ] || fail "after host close: $(tail -1 "$LOG")"
device quit
grep -i "winkeyer\|serial" "$WORK/stderr.log" && fail "complaints on standard error"
echo "winkeyer: ok"
