#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (the window tests run
# the real program under Xvfb; the package tests build, install and remove
# the Debian package).
PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg-dev libx11-dev libgtest-dev libbenchmark-dev
          fonts-dejavu-core xvfb xauth xdotool imagemagick x11-utils openbox faketime
          desktop-file-utils appstream man-db dpkg-dev libicu-dev hamradio-files
          libhamlib-utils cwdaemon strace)
source "$(dirname "$0")/scripts/setup.sh"
cd build
ctest --output-on-failure --no-tests=error -j "$(nproc)"
