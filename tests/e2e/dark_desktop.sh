#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a new user runs it under openbox on a 1280x1024 screen at
# QT_SCALE_FACTOR=1.5 with a dark colour scheme, which Qt takes from the
# desktop's kdeglobals (its KDE theme, chosen by XDG_CURRENT_DESKTOP; no
# platform theme plugin): the windows take the dark palette and carry the
# icon, the tour window lies inside the screen; screenshots of each window
# (dark-*.png) are left for a look.
XVFB_SCREEN=1280x1024x24
source "$(dirname "$0")/lib.bash"

mkdir -p "$XDG_CONFIG_HOME"
cat >"$XDG_CONFIG_HOME/kdeglobals" <<'COLORS'
[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:View]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241

[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
COLORS
PROGRAM_ENV=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 QT_STYLE_OVERRIDE=Fusion QT_SCALE_FACTOR=1.5)
scaled() { echo $(($1 * 3 / 2)); }
window_id() { xdotool search --onlyvisible --name "^$1\$" | head -1; }

# The client area's origin and size of a window: X Y W H.
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                           /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# Every window carries the program's icon, given just after the first
# window's first frame.
has_icon() {
  # Read whole first: grep -q would end the pipe early and xprop die of SIGPIPE.
  [[ "$(xprop -id "$(window_id "$1")" _NET_WM_ICON)" == *"Icon ("* ]]
}
expect_icon() { eventually has_icon "$1" || fail "no icon on '$1'"; }

start_openbox
start_program
screenshot dark-station
expect_icon Cabrillo
generate_defaults
expect_icon QSO
screenshot dark-qso

# The window background, left of the first labels, is the scheme's.
read -r x y _ _ < <(client_geometry "$(window_id QSO)")
pixel=$(import -window root -crop "1x1+$((x + $(scaled 6)))+$((y + $(scaled 6)))" txt:- | grep -om1 '#[0-9A-F]\{6\}')
# Dark: no channel above a third of full (the style shades the scheme's a little).
[ -n "$pixel" ] && [ $((16#${pixel:1:2})) -lt 85 ] && [ $((16#${pixel:3:2})) -lt 85 ] && [ $((16#${pixel:5:2})) -lt 85 ] ||
  fail "the QSO window's background is '$pixel', not dark"

keys F12
wait_window Tours
sleep 0.5
expect_icon Tours
screenshot dark-tour
tours=$(window_id Tours)
read -r x y w h < <(client_geometry "$tours")
read -r left right top bottom < <(xprop -id "$tours" _NET_FRAME_EXTENTS | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | tr -d ,)
[ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + w + right)) -le 1280 ] && [ $((y + h + bottom)) -le 1024 ] ||
  fail "the tour window's frame $((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom)) runs off the screen"
keys F12

click_in QSO "$(scaled 530)" "$(scaled 376)"   # "Просмотр и редактирование отчёта."
wait_window "Завершение работы в тесте, проверка и завершение отчёта."
expect_icon "Завершение работы в тесте, проверка и завершение отчёта."
screenshot dark-editor
echo "dark desktop: ok"
