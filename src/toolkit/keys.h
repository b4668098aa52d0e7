// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character codes of the keys the handlers look at.

namespace tk {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kSpace = 32;

// Enter and Space both end a field.
constexpr bool endsField(char key) { return key == kEnter || key == kSpace; }

}  // namespace tk
