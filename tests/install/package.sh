#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: CPack builds it with dependencies from the shared
# libraries; lintian finds no error or warning; it carries the copyright file
# (DEP-5) and a changelog; it installs, with Debian's hardening in the
# installed binary; the installed program runs as an unprivileged user and as
# root, each time writing its log under ~/Documents/Ravnik and nothing under
# /usr; the package is removed again, leaving the machine as found.
# Usage: package.sh BUILD_DIR          (exit status 77: skipped)
set -euo pipefail
BUILD=$(readlink -f "$1")
TESTS=$(readlink -f "$(dirname "$0")/..")
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
if dpkg-query -W -f='${Status}' ravnik 2>/dev/null | grep -q "ok installed"; then
  skip "a ravnik package is installed already; it is left alone"
fi

cd "$BUILD"
rm -f ravnik_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; fail "cpack -G DEB"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' CMakeCache.txt)
deb=$BUILD/ravnik_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls ./*.deb 2>/dev/null)"

info=$(dpkg-deb -I "$deb")
echo "$info"
for field in "Section: hamradio" "Maintainer: " "Description: " "Version: $version"; do
  grep -q "^ $field" <<<"$info" || fail "control lacks '$field'"
done
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libjpeg62-turbo libx11-6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
for line in "Recommends: hamradio-files" "Suggests: libhamlib-utils, cwdaemon"; do
  grep -qxF " $line" <<<"$info" || fail "control lacks '$line'"
done
! dpkg-deb -c "$deb" | grep -E 'ravnik_(tests|view_tests|bench)' || fail "tests in the package"

TMP=$(mktemp -d)
cleanup() {
  dpkg -P ravnik >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap cleanup EXIT

# Debian's own checker: an error makes its status 1. The informational tags
# name a missing hardening flag or an unstripped section.
command -v lintian >/dev/null || fail "lintian is not installed"
checked=$(lintian -I "$deb" 2>&1) || fail "lintian: $checked"
echo "$checked"
! grep -E '^[EW]: |hardening-|binary-has-unneeded-section|unstripped' <<<"$checked" || fail "lintian tags above"

dpkg-deb -x "$deb" "$TMP/deb"
doc=$TMP/deb/usr/share/doc/ravnik
[ -f "$doc/copyright" ] && [ -f "$doc/changelog.gz" ] || fail "no copyright or changelog.gz in /usr/share/doc/ravnik"
# gzip -n: no file name (flags 0) and no time stamp, so every build gives the same bytes.
header=$(od -An -tu1 -j3 -N5 "$doc/changelog.gz" | tr -s ' ')
[ "$header" = " 0 0 0 0 0" ] || fail "changelog.gz holds a name or time stamp: $header"
gzip -dc "$doc/changelog.gz" >"$TMP/changelog"
for field in Source:ravnik "Version:$version"; do
  got=$(dpkg-parsechangelog -l "$TMP/changelog" -S "${field%%:*}" 2>"$TMP/parse.log")
  [ "$got" = "${field#*:}" ] && [ ! -s "$TMP/parse.log" ] ||
    fail "changelog ${field%%:*} is '$got', expected '${field#*:}' $(cat "$TMP/parse.log")"
done
# Machine-readable copyright: the format line, each Files paragraph with its
# Copyright and License, and the text of each licence it names.
problem=$(awk -v RS= -F '\n' '
  NR == 1 { if ($1 != "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/") print "no DEP-5 Format line"; next }
  {
    files = ""; holder = 0; licence = ""; text = 0
    for (i = 1; i <= NF; i++) {
      if ($i ~ /^Files: /) files = $i
      else if ($i ~ /^Copyright: /) holder = 1
      else if ($i ~ /^License: /) { licence = substr($i, 10); text = ($(i + 1) ~ /^ /) }
    }
    if (files != "") { if (!holder || licence == "") print "paragraph " NR " lacks Copyright or License"; else used[licence] = 1 }
    else if (licence != "" && text) defined[licence] = 1
    else print "paragraph " NR " is neither Files nor a licence text"
  }
  END { for (l in used) if (!(l in defined)) print "no text of licence " l }' "$doc/copyright")
[ -z "$problem" ] || fail "copyright: $problem"
dpkg -i "$deb" >"$TMP/dpkg.log" 2>&1 || { cat "$TMP/dpkg.log" >&2; fail "dpkg -i"; }

# The menu's command finds the installed binary, which answers without a display.
program=$(command -v "$(sed -n 's/^Exec=//p' /usr/share/applications/org.example.ravnik.desktop)")
[ "$program" = /usr/bin/ravnik ] || fail "the desktop entry starts '$program'"
[ "$(env -u DISPLAY ravnik --version)" = "ravnik $version" ] || fail "installed ravnik --version"
# Debian 12's hardening set: fortify, stack protector, relro, bindnow, PIE
# (control-flow protection is not in it).
hardening=$(hardening-check --nocfprotection /usr/bin/ravnik) || fail "hardening: $hardening"
echo "$hardening"
for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
               "Read-only relocations" "Immediate binding"; do
  grep -qE "^ $feature: yes" <<<"$hardening" || fail "installed binary lacks $feature"
done

# The test user reads the driver from a copy: the source tree may be private.
mkdir -p "$TMP/tests"
cp -r "$TESTS/e2e" "$TESTS/install" "$TMP/tests/"
chmod -R a+rX "$TMP"
touch "$TMP/before-runs"
sleep 1
failed=
for user in nobody root; do
  out="$TMP/out-$user"
  mkdir "$out"
  chown "$user" "$out"
  # A clean login environment: no display yet, no XDG overrides.
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$TMP/tests/install/installed_contact.sh" "$program" "$out" || failed="$failed $user"
  cp "$out"/*.png "$BUILD/" 2>/dev/null || true
done
# Anything new under /usr that no package owns was written by the program
# (a package another job installs meanwhile is not ours to blame).
written=$(find /usr -xdev -newer "$TMP/before-runs" -print | while read -r path; do
  dpkg-query -S "$path" >/dev/null 2>&1 || echo "$path"
done)
[ -z "$written" ] || fail "written under /usr: $written"
[ -z "$failed" ] || fail "installed program as$failed"

dpkg -P ravnik >/dev/null
! dpkg-query -W -f='${Status}' ravnik 2>/dev/null | grep -q "ok installed" || fail "package still installed"
[ ! -e /usr/bin/ravnik ] || fail "/usr/bin/ravnik left behind"
echo "package: ok"
