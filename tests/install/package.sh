#!/usr/bin/env bash
# The Debian package: CPack builds it with dependencies from the shared
# libraries; it installs; the installed program runs as an unprivileged user
# and as root, each time writing its log under ~/Documents/Ravnik and nothing
# under /usr; the package is removed again, leaving the machine as found.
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
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo libx11-6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
! dpkg-deb -c "$deb" | grep -E 'ravnik_(tests|view_tests|bench)' || fail "tests in the package"

TMP=$(mktemp -d)
cleanup() {
  dpkg -P ravnik >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap cleanup EXIT
dpkg -i "$deb" >"$TMP/dpkg.log" 2>&1 || { cat "$TMP/dpkg.log" >&2; fail "dpkg -i"; }

# The menu's command finds the installed binary, which answers without a display.
program=$(command -v "$(sed -n 's/^Exec=//p' /usr/share/applications/org.example.ravnik.desktop)")
[ "$program" = /usr/bin/ravnik ] || fail "the desktop entry starts '$program'"
[ "$(env -u DISPLAY ravnik --version)" = "ravnik $version" ] || fail "installed ravnik --version"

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
