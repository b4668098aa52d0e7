// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace view {

// Locks the XKB group whose name is US English on the X display, when the
// keyboard has one. Kept apart from Qt: Xlib's macros clash with Qt headers.
bool lockUsEnglishGroup();

}  // namespace view
