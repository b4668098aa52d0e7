#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The end-to-end benchmark: the real program under Xvfb beside bare Qt
# references doing the same visible work, in the same run, one at a time.
# CPU is the program's and the X server's together (all threads, from
# /proc/PID/task/*/schedstat), what the operator's machine pays; every figure
# is given with the reference's and their ratio.
#
#   bench/e2e/run.sh [BUILD_DIR]      (BUILD_DIR holds ravnik, ravnik_bare and
#                                      ravnik_stopwatch)
#
# ROUNDS (3) repeats everything, STARTS (5) the start-ups within a round,
# IDLE_SECONDS (10) is the idle window,
# SETTLE (12) the seconds a window is left alone before it (past the 10 s
# after which a caret stops blinking), TYPED (20) the callsigns typed and
# erased in the keys' figure, BIG (1000000) the contacts of the large log,
# SKIP_BIG=1 leaves the large log out, ONLY_STARTUP=1 measures the start-ups
# alone, FINISH_ONLY=1 only the finish of the large log and its references,
# BIG_ONLY=1 the large log's part of the full run alone (tour window, editor
# open, finish).
BUILD=$(readlink -f "${1:-build}")
source "$(dirname "$(readlink -f "$0")")/../../tests/e2e/lib.bash" "$BUILD/ravnik" "$BUILD"
BARE="$BUILD/ravnik_bare"
STOPWATCH="$BUILD/ravnik_stopwatch"
[ -x "$STOPWATCH" ] || fail "no $STOPWATCH: build with libXdamage's headers (./test.sh installs them)"
ROUNDS=${ROUNDS:-3}
IDLE_SECONDS=${IDLE_SECONDS:-10}
SETTLE=${SETTLE:-12}
TYPED=${TYPED:-20}
STARTS=${STARTS:-5}
BIG=${BIG:-1000000}
EDITOR_TITLE="Завершение работы в тесте, проверка и завершение отчёта."
# For the tour window the clock runs from 10:40 local, 06:40 UT, the second
# tour; program and reference alike, as the fake clock has a cost of its own.
# (With file times shifted too, fontconfig wrote its caches anew at the next
# true start: half a second charged to whichever program came first.)
IN_TOUR=("${FAKE_CLOCK[@]}" FAKETIME="@2012-03-04 10:40:00")
copy_program "$WORK"
RESULTS="$WORK/results"
: >"$RESULTS"

# CPU nanoseconds of every thread of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
both_ns() { echo $(($(cpu_ns "$1") + $(cpu_ns "$XVFB_PID"))); }
now_ms() { date +%s%3N; }
kb() { awk -v k="$2" '$1 == k":" { print $2 }' /proc/"$1"/"$3"; }
# One figure: NAME VALUE, gathered and summed up at the end.
record() { echo "$1 $2" >>"$RESULTS"; }

# A log of N contacts in folder DIR (Q3AAA.cbr and AGN_QSO.txt, code page
# 1251, CR between lines): half in the first tour, half in the second, on
# both bands, each station of the first tour worked again in the second
# but a quarter of them.
make_log() {
  mkdir -p "$2"
  awk -v n="$1" -v header="$EXAMPLE_HEADER" -v report="$2/Q3AAA.cbr" -v journal="$2/AGN_QSO.txt" '
    function call(k,   s, i) { s = "Q1"; for (i = 0; i < 4; ++i) { s = s sprintf("%c", 65 + k % 26); k = int(k / 26) } return s }
    BEGIN {
      ORS = ""; half = int(n / 2); if (half < 1) half = 1
      print header > report
      for (i = 0; i < n; ++i) {
        second = i >= half; k = i % half; minute = int(k * 30 / half)
        ut = sprintf("06%02d", (second ? 30 : 0) + minute)
        band = ((second ? int(k / 2) : k) % 2) ? "14" : "7"
        c = call(k)
        printf "\rQSO: %s CW 2012-03-04 %s Q3AAA    599 %03d QRP    %-14s599 005 XYZ", band == "14" ? "14000" : " 7000", ut, i % 999 + 1, c > report
        printf "\r%s%s%s %s %d", c, band, second ? "Tur2" : "Tur1", ut, i + 1 > journal
      }
    }'
}

# Starts a command like the program, waiting for its window TITLE to map;
# the milliseconds from the start to the map go to the figure NAME_ms, those
# to the window's first frame to NAME_frame_ms.
WAITER=
start_waiter() {
  "$STOPWATCH" "$1" >"$WORK/mapped" &
  WAITER=$!
  HELPERS+=("$WAITER")
  for _ in $(seq 100); do grep -q ready "$WORK/mapped" 2>/dev/null && return 0; sleep 0.05; done
  fail "no map watcher"
}
# The time of the map (line 2 of the stopwatch's) or of the first frame (3).
# Polled, not waited for: it may run in a command substitution.
waited_ms() {
  local line=${1:-2}
  for _ in $(seq 1200); do
    [ "$(wc -l <"$WORK/mapped")" -ge "$line" ] && { sed -n "${line}p" "$WORK/mapped"; return 0; }
    sleep 0.05
  done
  fail "no window mapped or drawn"
}
run_until_mapped() {
  local name=$1 title=$2
  shift 2
  start_waiter "$title"
  local t0
  t0=$(now_ms)
  (cd "$WORK" && exec env "${PROGRAM_ENV[@]}" "$@") &
  PID=$!
  local at
  at=$(waited_ms)
  [ -z "$name" ] || record "${name}_ms" $((at - t0))
  at=$(waited_ms 3)
  [ -z "$name" ] || record "${name}_frame_ms" $((at - t0))
}
stop() {
  [ -n "$PID" ] || return 0
  kill "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
  PID=
}
# CPU of the program and the X server over IDLE_SECONDS, as µs per 10 s.
idle() {
  sleep "$SETTLE"
  local a b
  a=$(both_ns "$PID")
  sleep "$IDLE_SECONDS"
  b=$(both_ns "$PID")
  record "$1" $(((b - a) * 10 / IDLE_SECONDS / 1000))
}
# Clicks WINDOW X Y and records the milliseconds until a window TITLE maps
# as NAME_ms, and the highest memory of the program on the way as
# NAME_peak_kb.
opened() {
  local name=$1 title=$2 t0
  shift 2
  start_waiter "$title"
  t0=$(now_ms)
  click_in "$@"
  record "${name}_ms" $(($(waited_ms) - t0))
  record "${name}_peak_kb" "$(kb "$PID" VmHWM status)"
}
# CPU of the program and the X server while TYPED callsigns are typed into
# the box with the keyboard and erased again, ten keys each; the first one,
# unmeasured, is seen in the screenshot SHOT.
typing() {
  sleep 1
  xdotool type --delay 25 Q1ABC
  screenshot "$2"
  xdotool key --delay 25 BackSpace BackSpace BackSpace BackSpace BackSpace
  local a b
  a=$(both_ns "$PID")
  for _ in $(seq "$TYPED"); do
    xdotool type --delay 25 Q1ABC
    xdotool key --delay 25 BackSpace BackSpace BackSpace BackSpace BackSpace
  done
  sleep 0.5
  b=$(both_ns "$PID")
  record "$1" $(((b - a) / 1000))
}

ONLY_STARTUP=${ONLY_STARTUP:-0}
[ "$ONLY_STARTUP" = 1 ] && SKIP_BIG=1
echo "generating the logs" >&2
[ "$ONLY_STARTUP" = 1 ] || [ "${BIG_ONLY:-0}" = 1 ] || make_log 100000 "$WORK/gen/log100k"
[ "${SKIP_BIG:-0}" = 1 ] || make_log "$BIG" "$WORK/gen/logbig"
copy_log() { rm -rf "$WORK/run"; mkdir -p "$WORK/run"; cp -r "$WORK/gen/$1" "$WORK/run/Q3AAA_04.03.2012"; echo "$WORK/run/Q3AAA_04.03.2012"; }
# Plain text of a log's report for the bare editor.
text_of() { echo "$WORK/gen/$1/Q3AAA.cbr"; }

# Once each unmeasured: the files they load come from the page cache in
# every measured round alike.
run_until_mapped "" Cabrillo ./ravnik
stop
run_until_mapped "" Bare "$BARE" label
stop

FINISH_ONLY=${FINISH_ONLY:-0}
BIG_ONLY=${BIG_ONLY:-0}
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS" >&2
  if [ "$FINISH_ONLY" != 1 ] && [ "$BIG_ONLY" != 1 ]; then
  # Start-up to the station window and the memory after it, beside a bare
  # window linked to the same libraries, STARTS times each, in turn.
  for _ in $(seq "$STARTS"); do
    run_until_mapped startup Cabrillo ./ravnik
    sleep 2
    record rss_kb "$(kb "$PID" VmRSS status)"
    record pss_kb "$(kb "$PID" Pss smaps_rollup)"
    stop
    run_until_mapped bare_startup Bare "$BARE" label
    sleep 2
    record bare_rss_kb "$(kb "$PID" VmRSS status)"
    record bare_pss_kb "$(kb "$PID" Pss smaps_rollup)"
    stop
    # The station window's controls, fonts, picture and icon written plainly.
    run_until_mapped bare_station_startup Bare "$BARE" station
    sleep 2
    record bare_station_rss_kb "$(kb "$PID" VmRSS status)"
    stop
  done
  [ "$ONLY_STARTUP" = 1 ] && continue
  run_until_mapped "" Bare "$BARE" label
  # The bare window idle: one label set every second.
  idle bare_idle_cpu_us
  stop
  # The same with a box that has the keyboard, as Call has: its caret blinks.
  run_until_mapped "" Bare "$BARE" label edit
  idle bare_caret_idle_cpu_us
  typing bare_keys_cpu_us bench-bare-typed
  stop

  # The QSO window idle over 100,000 contacts.
  folder=$(copy_log log100k)
  run_until_mapped "" QSO ./ravnik --continue "$folder"
  idle qso_idle_cpu_us
  screenshot bench-qso
  click_in QSO 88 72                 # 14000: keys in Call want a band
  click_in QSO 240 150               # Call
  typing qso_keys_cpu_us bench-qso-typed
  # The editor open over them, the QSO window beside it.
  click_in QSO 530 376
  wait_window "$EDITOR_TITLE"
  idle editor_idle_cpu_us
  screenshot bench-editor
  stop
  run_until_mapped "" Bare "$BARE" editor "$(text_of log100k)"
  click_in Bare 76 52                # "Open"
  wait_window "Bare editor"
  idle bare_editor_idle_cpu_us
  stop

  # The tour window, band 14000 selected, over 100,000 contacts.
  PROGRAM_ENV=("${IN_TOUR[@]}")
  run_until_mapped "" Bare "$BARE" label
  idle bare_tour_idle_cpu_us
  stop
  run_until_mapped "" QSO ./ravnik --continue "$folder"
  click_in QSO 88 72                 # 14000 in the band list
  keys F12
  wait_window Tours
  idle tour_idle_cpu_us
  screenshot bench-tour
  stop

  fi

  if [ "${SKIP_BIG:-0}" = 1 ]; then PROGRAM_ENV=(); continue; fi
  folder=$(copy_log logbig)
  if [ "$FINISH_ONLY" != 1 ]; then
  PROGRAM_ENV=("${IN_TOUR[@]}")
  run_until_mapped "" QSO ./ravnik --continue "$folder"
  click_in QSO 88 72
  keys F12
  wait_window Tours
  idle tour_big_idle_cpu_us
  screenshot bench-tour-big
  keys F12
  else
    run_until_mapped "" QSO ./ravnik --continue "$folder"
  fi
  PROGRAM_ENV=()
  # The editor opened at the large log: until its window maps, and the
  # highest memory on the way.
  opened editor_open_big "$EDITOR_TITLE" QSO 530 376
  # The finish: "Сохранить отчёт и выйти" until the process has ended,
  # with no earlier writes still on their way to the disk.
  sync
  sleep 1
  t0=$(now_ms)
  win=$(xdotool search --onlyvisible --name "^$EDITOR_TITLE\$" | head -1)
  xdotool mousemove --window "$win" 570 440 click 1
  wait "$PID" || true
  record finish_big_ms $(($(now_ms) - t0))
  PID=
  tail -c 12 "$folder/Q3AAA.cbr" | grep -q "END-OF-LOG:" || fail "the finish wrote no END-OF-LOG:"
  [ -s "$folder/Q3AAA.adi" ] || fail "the finish wrote no ADIF export"
  if [ "$FINISH_ONLY" != 1 ]; then
    run_until_mapped "" Bare "$BARE" editor "$(text_of logbig)"
    opened bare_editor_open_big "Bare editor" Bare 76 52
    stop
  fi
  # The plain finish: the report alone, then the report and the same export
  # as the program writes (made beforehand). It reads them and prints when
  # its clock starts; the end is the process's.
  mkdir -p "$WORK/plain"
  cp "$(text_of logbig)" "$WORK/plain/Q3AAA.cbr"
  sync
  t0=$("$BARE" finish "$WORK/plain/Q3AAA.cbr") || fail "plain write failed"
  record bare_finish_big_ms $(($(now_ms) - t0))
  cp "$(text_of logbig)" "$WORK/plain/Q3AAA.cbr"
  "$RAVNIK" --adif "$WORK/plain/Q3AAA.cbr" "$WORK/plain/Q3AAA.adi" || fail "no ADIF export to write"
  sync
  t0=$("$BARE" finish "$WORK/plain/Q3AAA.cbr" "$WORK/plain/Q3AAA.adi") || fail "plain write failed"
  record bare_finish_adif_big_ms $(($(now_ms) - t0))
  rm -rf "$WORK/run" "$WORK/plain"
done

# Each figure as its range over the rounds, beside its reference and the
# range of the ratio of each round's pair.
awk '
  { v[$1, ++n[$1]] = $2 }
  function range(k,   i, lo, hi) {
    lo = hi = v[k, 1]
    for (i = 2; i <= n[k]; ++i) { if (v[k, i] < lo) lo = v[k, i]; if (v[k, i] > hi) hi = v[k, i] }
    return lo == hi ? lo : lo "-" hi
  }
  function line(what, k, ref,   i, j, r, m, t) {
    if (!(k in n) || !(ref in n)) return
    m = 0
    for (i = 1; i <= n[k]; ++i) {
      r[++m] = v[ref, i] > 0 ? v[k, i] / v[ref, i] : 0
      for (j = m; j > 1 && r[j - 1] > r[j]; --j) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    }
    printf "| %s | %s | %s | %.2f-%.2fx (median %.2fx) |\n", what, range(k), range(ref), r[1], r[m],
      m % 2 ? r[(m + 1) / 2] : (r[m / 2] + r[m / 2 + 1]) / 2
  }
  END {
    print "| what | Ravnik | reference | ratio |"
    print "|---|---|---|---|"
    line("QSO window idle, 100,000 contacts (CPU µs per 10 s)", "qso_idle_cpu_us", "bare_idle_cpu_us")
    line("QSO window idle, 100,000 contacts, beside a blinking caret", "qso_idle_cpu_us", "bare_caret_idle_cpu_us")
    line("keys in Call, 100,000 contacts: callsigns typed and erased (CPU µs)", "qso_keys_cpu_us", "bare_keys_cpu_us")
    line("editor open and idle, 100,000 lines (CPU µs per 10 s)", "editor_idle_cpu_us", "bare_editor_idle_cpu_us")
    line("editor open and idle, 100,000 lines, against the bare label window", "editor_idle_cpu_us", "bare_idle_cpu_us")
    line("tour window idle, 100,000 contacts (CPU µs per 10 s)", "tour_idle_cpu_us", "bare_tour_idle_cpu_us")
    line("tour window idle, large log (CPU µs per 10 s)", "tour_big_idle_cpu_us", "bare_tour_idle_cpu_us")
    line("start-up to the station window mapped (ms)", "startup_ms", "bare_startup_ms")
    line("start-up to the first frame of the station window (ms)", "startup_frame_ms", "bare_startup_frame_ms")
    line("RSS after start (kB)", "rss_kb", "bare_rss_kb")
    line("PSS after start (kB)", "pss_kb", "bare_pss_kb")
    line("start-up, against the station window written plainly in Qt (ms)", "startup_ms", "bare_station_startup_ms")
    line("start-up to the first frame, against the station window written plainly in Qt (ms)", "startup_frame_ms",
         "bare_station_startup_frame_ms")
    line("RSS after start, against the station window written plainly in Qt (kB)", "rss_kb", "bare_station_rss_kb")
    line("editor open, large log (ms)", "editor_open_big_ms", "bare_editor_open_big_ms")
    line("editor open, large log, peak RSS (kB)", "editor_open_big_peak_kb", "bare_editor_open_big_peak_kb")
    line("finish, large log, click to exit, against the report alone (ms)", "finish_big_ms", "bare_finish_big_ms")
    line("finish, large log, click to exit, against the same two files (ms)", "finish_big_ms", "bare_finish_adif_big_ms")
  }' "$RESULTS"
