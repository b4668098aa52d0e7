#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An idle program wakes once a second: while the tour window's time left
# changes every second, each repaint goes to the X server in its request,
# with no round trip before the next one (through memory shared with the
# server each repaint woke the program's threads three times).
source "$(dirname "$0")/lib.bash"

# Voluntary switches of every thread of the program.
switches() { cat /proc/"$PID"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'; }

# 06:40 UT: the second tour, its time left counting down.
PROGRAM_ENV=("${FAKE_CLOCK[@]}" FAKETIME="@2012-03-04 10:40:00")
start_program
generate_defaults
keys F12
wait_window Tours
tours=$(xdotool search --onlyvisible --name '^Tours$' | head -1)
# Past the ten seconds after which the caret in Call stops blinking.
sleep 11
before=$(switches)
import -window "$tours" -depth 8 "rgb:$WORK/a"
sleep 5
import -window "$tours" -depth 8 "rgb:$WORK/b"
after=$(switches)
# The pixels alone: a PNG would hold the time it was written.
cmp -s "$WORK/a" "$WORK/b" && fail "the tour window's time left did not change"
woken=$((after - before))
[ "$woken" -le 8 ] || fail "$woken wake-ups in 5 idle seconds"
echo "idle wakes: $woken in 5 s"
