#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs GoogleTest cases as an unprivileged user (root may write everywhere, so
# a read-only folder is one only for others): "nobody" when run as root.
# Usage: unprivileged.sh TEST_BINARY FILTER
set -euo pipefail
binary=$1 filter=$2

if [ "$(id -u)" -ne 0 ]; then
  out=$("$binary" --gtest_filter="$filter" 2>&1) || { echo "$out"; exit 1; }
else
  # The build folder may not be readable by others.
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  chmod 755 "$tmp"
  install -m 755 "$binary" "$tmp/tests"
  out=$(cd "$tmp" && runuser -u nobody -- env HOME=/nonexistent TMPDIR=/tmp ./tests --gtest_filter="$filter" 2>&1) ||
    { echo "$out"; exit 1; }
fi
echo "$out"
# Every case must really have run: a skip here is a failure.
if grep -q '^\[  SKIPPED \]' <<<"$out" || ! grep -q '^\[  PASSED  \]' <<<"$out"; then
  echo "FAIL: cases skipped or none run as $(id -un)" >&2
  exit 1
fi
