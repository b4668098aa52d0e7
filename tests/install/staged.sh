#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A staged install holds exactly the program, its links module, its desktop
# entry, icons, metainfo, man page, copyright and changelog; the desktop entry,
# icons, metainfo and man page are valid (the package test checks the other two); a
# build without tests needs neither GoogleTest nor Google Benchmark.
# Usage: staged.sh BUILD_DIR
set -euo pipefail
BUILD=$(readlink -f "$1")
SOURCE=$(readlink -f "$(dirname "$0")/../..")
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

ID=org.example.ravnik
DESTDIR=$TMP/stage cmake --install "$BUILD" --prefix /usr >/dev/null
expected="usr/bin/ravnik
usr/lib/$(gcc -dumpmachine)/ravnik/ravnik-links.so
usr/share/applications/$ID.desktop
usr/share/doc/ravnik/changelog.gz
usr/share/doc/ravnik/copyright
usr/share/icons/hicolor/256x256/apps/$ID.png
usr/share/icons/hicolor/48x48/apps/$ID.png
usr/share/icons/hicolor/scalable/apps/$ID.svg
usr/share/man/man1/ravnik.1.gz
usr/share/metainfo/$ID.metainfo.xml"
actual=$(cd "$TMP/stage" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2 || true; fail "staged install differs"; }
cd "$TMP/stage/usr"

out=$(desktop-file-validate "share/applications/$ID.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
out=$(appstreamcli validate --no-net "share/metainfo/$ID.metainfo.xml" 2>&1) || fail "metainfo: $out"
! grep -qE '^[EW]:' <<<"$out" || fail "metainfo: $out"
grep -qx "Exec=ravnik" "share/applications/$ID.desktop" || fail "desktop entry does not start the binary"
grep -qx "Icon=$ID" "share/applications/$ID.desktop" || fail "desktop entry names another icon"
grep -qF "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "share/metainfo/$ID.metainfo.xml" ||
  fail "metainfo launches another desktop entry"
for size in 48 256; do
  got=$(identify -format '%wx%h' "share/icons/hicolor/${size}x${size}/apps/$ID.png")
  [ "$got" = "${size}x${size}" ] || fail "${size} px icon is $got"
done

page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l share/man/man1/ravnik.1.gz 2>"$TMP/man-warnings")
[ ! -s "$TMP/man-warnings" ] || fail "man page: $(cat "$TMP/man-warnings")"
for heading in NAME SYNOPSIS OPTIONS FILES "EXIT STATUS"; do
  grep -qx "$heading" <<<"$page" || fail "man page lacks $heading"
done
grep -qF -- "--version" <<<"$page" && grep -qF "Documents" <<<"$page" || fail "man page lacks options or where logs go"

# Configuring without tests must not look for the test libraries.
cmake -S "$SOURCE" -B "$TMP/program-only" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$TMP/configure.log" 2>&1 ||
  { cat "$TMP/configure.log" >&2; fail "the program alone does not configure"; }
targets=$(ninja -C "$TMP/program-only" -t targets all)
grep -q '^ravnik: CXX_EXECUTABLE' <<<"$targets" || fail "no program target without tests"
! grep -qE '^ravnik_(tests|view_tests|bench): ' <<<"$targets" || fail "test targets without tests"
echo "staged install: ok"
