#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the PNG icons from data/icons/ravnik.svg (needs rsvg-convert from
# librsvg2-bin). The PNGs are committed, so building needs no renderer.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" ravnik.svg -o "ravnik-$size.png"
done
