// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace view {

void setTitleOnlyDecorations(void* display, unsigned long window) {
  // Qt's own connection, so the hints reach the server after Qt's.
  auto* dpy = static_cast<Display*>(display);
  if (!dpy || !window) return;
  // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
  enum : long { kFunctions = 1, kDecorations = 2 };
  enum : long { kFuncResize = 2, kFuncMove = 4 };
  enum : long { kDecorBorder = 2, kDecorResizeH = 4, kDecorTitle = 8 };
  long hints[5] = {kFunctions | kDecorations, kFuncResize | kFuncMove, kDecorBorder | kDecorResizeH | kDecorTitle, 0,
                   0};
  Atom atom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
  XChangeProperty(dpy, window, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(dpy);
}

void sendRequests(void* display) {
  if (display) XFlush(static_cast<Display*>(display));
}

}  // namespace view
