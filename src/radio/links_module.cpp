// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of the links module: the one name it shows the program.
#include <QtGlobal>

#include "radio/links.h"

extern "C" Q_DECL_EXPORT const radio::Links* ravnik_links() { return &radio::builtin::links(); }
