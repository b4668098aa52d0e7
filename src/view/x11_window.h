// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace view {

// Asks the window manager for a title bar and a frame and nothing else: no
// system menu, no minimise, maximise or close box. Qt sets only the Motif
// functions, and some managers (openbox) draw the buttons anyway.
void setTitleOnlyDecorations(void* display, unsigned long window);

// Sends the requests Qt has queued on its connection, without waiting for
// the event loop.
void sendRequests(void* display);

}  // namespace view
