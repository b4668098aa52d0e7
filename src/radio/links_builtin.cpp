// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/links.h"

namespace radio {

// Builds the table of this binary's own link functions once, on the first call.
const Links& builtin::links() {
  static const Links table{RAVNIK_VERSION, builtin::rig,     builtin::keyer,
                           builtin::winkeyer, builtin::cluster, builtin::serialPorts};
  return table;
}

}  // namespace radio
