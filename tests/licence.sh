#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence reaches every file it covers: LICENSE holds the GPL 3 text,
# every source file names the licence on its first line (after a shebang),
# and the AppStream metainfo names it too.
# Usage: licence.sh SOURCE_DIR
set -euo pipefail
cd "$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

head -4 LICENSE | grep -qx '                    GNU GENERAL PUBLIC LICENSE' &&
  grep -qx '                       Version 3, 29 June 2007' LICENSE || fail "LICENSE is not the GPL 3"
if [ -f /usr/share/common-licenses/GPL-3 ]; then
  cmp -s LICENSE /usr/share/common-licenses/GPL-3 || fail "LICENSE differs from /usr/share/common-licenses/GPL-3"
fi

missing=()
checked=0
while IFS= read -r -d '' file; do
  case "$file" in *.cpp|*.h) spdx='// SPDX-License-Identifier: GPL-3.0-or-later';;
                  *) spdx='# SPDX-License-Identifier: GPL-3.0-or-later';; esac
  line=1
  head -1 "$file" | grep -q '^#!' && line=2
  [ "$(sed -n "${line}p" "$file")" = "$spdx" ] || missing+=("$file")
  checked=$((checked + 1))
done < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.bash' \) -print0
         find scripts cmake CMakeLists.txt run.sh test.sh .ci/run -type f -print0)
[ "$checked" -gt 100 ] || fail "only $checked source files found"
[ ${#missing[@]} -eq 0 ] || fail "no SPDX line at the head of: ${missing[*]}"

grep -qF '<project_license>GPL-3.0-or-later</project_license>' data/org.example.ravnik.metainfo.xml.in ||
  fail "the metainfo names no project licence"
echo "licence: ok ($checked source files)"
