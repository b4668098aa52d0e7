#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every window's frame, title bar included, on a 1280x1024 screen at
# QT_SCALE_FACTOR=1.5, first with no window manager, then under openbox
# (which frames the windows and places them its own way): each lies inside
# the screen, and neither the tour window nor the band map covers a pixel of
# the QSO window.
# Screenshots frames-{none,openbox}-*.png are left for a look.
XVFB_SCREEN=1280x1024x24
source "$(dirname "$0")/lib.bash"

PROGRAM_ENV=(QT_SCALE_FACTOR=1.5)
scaled() { echo $(($1 * 3 / 2)); }
window_id() { xdotool search --onlyvisible --name "^$1\$" | head -1; }

# A window's frame on the screen: LEFT TOP RIGHT BOTTOM (exclusive), the
# window manager's frame extents added where it has any.
frame_of() {
  local id x y w h l=0 r=0 t=0 b=0 extents
  id=$(window_id "$1")
  [ -n "$id" ] || fail "no window '$1'"
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                                /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | tr -d ,) || true
  [ -n "$extents" ] && read -r l r t b <<<"$extents"
  echo $((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))
}

expect_on_screen() {
  local left top right bottom
  read -r left top right bottom < <(frame_of "$1")
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le 1280 ] && [ "$bottom" -le 1024 ] ||
    fail "$2: the frame of '$1' is $left,$top-$right,$bottom, off the 1280x1024 screen"
}

# The checks of one run; $1 names it in the screenshots.
look_at_every_window() {
  expect_on_screen Cabrillo "$1"
  screenshot "frames-$1-station"
  generate_defaults
  expect_on_screen QSO "$1"
  keys F12
  wait_window Tours
  sleep 0.5
  expect_on_screen Tours "$1"
  expect_on_screen QSO "$1"
  local ql qt qr qb tl tt tr tb
  read -r ql qt qr qb < <(frame_of QSO)
  read -r tl tt tr tb < <(frame_of Tours)
  [ "$tl" -ge "$qr" ] || [ "$tr" -le "$ql" ] || [ "$tt" -ge "$qb" ] || [ "$tb" -le "$qt" ] ||
    fail "$1: the tour window $tl,$tt-$tr,$tb covers the QSO window $ql,$qt-$qr,$qb"
  screenshot "frames-$1-tour"
  keys F12
  # The band map, tall and narrow, finds no room beside it at this scale:
  # below it, shorter, never over it.
  keys F10
  wait_window "Band map"
  sleep 0.5
  expect_on_screen "Band map" "$1"
  expect_on_screen QSO "$1"
  local bl bt br bb
  read -r ql qt qr qb < <(frame_of QSO)
  read -r bl bt br bb < <(frame_of "Band map")
  [ "$bl" -ge "$qr" ] || [ "$br" -le "$ql" ] || [ "$bt" -ge "$qb" ] || [ "$bb" -le "$qt" ] ||
    fail "$1: the band map $bl,$bt-$br,$bb covers the QSO window $ql,$qt-$qr,$qb"
  screenshot "frames-$1-bandmap"
  keys F10
  keys F9
  wait_window Settings
  sleep 0.5
  expect_on_screen Settings "$1"
  screenshot "frames-$1-settings"
  keys Escape
  sleep 0.3
  click_in QSO "$(scaled 530)" "$(scaled 376)"   # "Просмотр и редактирование отчёта."
  local editor="Завершение работы в тесте, проверка и завершение отчёта."
  wait_window "$editor"
  sleep 0.5
  expect_on_screen "$editor" "$1"
  screenshot "frames-$1-editor"
}

start_program
look_at_every_window none
kill "$PID"
wait "$PID" 2>/dev/null || true
PID=

start_openbox
mkdir "$WORK/openbox"
copy_program "$WORK/openbox"
launch "$WORK/openbox" ./ravnik
look_at_every_window openbox
echo "window frames: ok"
