#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program as a new account runs it: a home with no Documents
# folder, the program started from there. "Generate " and one recorded contact
# must leave the header and the line in ~/Documents/Ravnik/<CALL>_<date>/;
# the settings window loads the links module from where it is installed.
# Usage: installed_contact.sh PROGRAM OUT_DIR
source "$(dirname "$0")/../e2e/lib.bash"

export HOME=$WORK/home
mkdir "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME
user=$(id -un)
launch "$HOME" "$RAVNIK"
generate_defaults
set_date_and_ut 2012-03-04 0612
first_contact
keys Return                       # records
screenshot "installed_$user"

folders=("$HOME"/Documents/Ravnik/Q3AAA_*)
[ -d "${folders[0]}" ] && [ ${#folders[@]} -eq 1 ] || fail "no single log folder: $(find "$HOME" -path '*/.cache' -prune -o -print)"
expect_bytes "${folders[0]}/Q3AAA.cbr" "$EXAMPLE_HEADER"$'\r'"$FIRST_QSO"
expect_bytes "${folders[0]}/AGN_QSO.txt" $'\rQ1BCD14Tur1 0612 001'
# The settings window lists the serial ports through the links module, which
# the installed program finds in its own library folder.
keys F9
wait_window Settings
eventually grep -q ' /usr/lib/.*/ravnik/ravnik-links\.so$' /proc/"$PID"/maps || fail "the installed links module was not loaded"
echo "installed program as $user: ok"
