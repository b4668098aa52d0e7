#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and runs every test (the window tests run
# the real program under Xvfb; the package tests build, install and remove
# the Debian package), then the model tests and the random-event driver
# again under ASan and UBSan in build-asan.
PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg-dev libfontconfig-dev libx11-dev libxdamage-dev libgtest-dev libbenchmark-dev
          fonts-dejavu-core xvfb xauth xdotool imagemagick x11-utils openbox faketime
          desktop-file-utils appstream man-db dpkg-dev libicu-dev hamradio-files
          libhamlib-utils cwdaemon strace lintian devscripts qt6-serialport-dev)
# The ADIF test reads the export with a parser from npm; a Node.js from
# elsewhere (NodeSource) brings its own npm.
command -v npm >/dev/null || PACKAGES+=(nodejs npm)
source "$(dirname "$0")/scripts/setup.sh"
cmake --build build -j "$(nproc)"
(cd build && ctest --output-on-failure --no-tests=error -j "$(nproc)")

# Unoptimised: instrumented code optimises slowly, and these runs are short.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAVNIK_MODEL_ONLY=ON -DRAVNIK_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
cd build-asan
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure --no-tests=error -j "$(nproc)"
