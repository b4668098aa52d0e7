// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/x11_layout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstring>

namespace view {

// Tries the keyboard's group names in order and locks the first match, over a display connection
// opened once and kept for later calls.
bool lockUsEnglishGroup() {
  static Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  XkbDescPtr desc = XkbAllocKeyboard();
  if (!desc) return false;
  bool locked = false;
  if (XkbGetNames(dpy, XkbGroupNamesMask, desc) == Success && desc->names) {
    for (unsigned group = 0; group < XkbNumKbdGroups && !locked; ++group) {
      Atom atom = desc->names->groups[group];
      if (atom == None) continue;
      char* name = XGetAtomName(dpy, atom);
      // Only the first 12 characters count, so a longer name with this beginning matches too.
      if (name && std::strncmp(name, "English (US)", 12) == 0) {
        XkbLockGroup(dpy, XkbUseCoreKbd, group);
        // Without the flush the lock request could wait in Xlib's buffer.
        XFlush(dpy);
        locked = true;
      }
      if (name) XFree(name);
    }
  }
  XkbFreeKeyboard(desc, 0, True);
  return locked;
}

}  // namespace view
