#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the program (not the tests) and starts it.
PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg-dev libfontconfig-dev libx11-dev libgtest-dev libbenchmark-dev
          fonts-dejavu-core libicu-dev qt6-serialport-dev)
source "$(dirname "$0")/scripts/setup.sh"
# The program alone: the tests and benchmarks are ./test.sh's.
cmake --build build -j "$(nproc)" --target ravnik
exec build/ravnik
