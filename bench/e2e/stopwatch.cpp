// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end benchmark's stopwatch, a program of its own so that the
// references load nothing the program does not:
//
//   ravnik_stopwatch TITLE    prints "ready" once it watches the X server,
//                             then the wall-clock milliseconds at which a
//                             window titled TITLE is mapped, then those of
//                             its first drawing (its first frame)
//
// The two differ by what a window does between being mapped and showing what
// it holds: a window that lays out its text only when first painted maps
// early and shows late.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void print(long long ms) {
  std::printf("%lld\n", ms);
  std::fflush(stdout);
}

std::string titleOf(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  std::string r;
  if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &items, &rest, &data) == Success && data) {
    r.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
  }
  if (r.empty()) {
    char* old = nullptr;
    if (XFetchName(d, w, &old) && old) {
      r = old;
      XFree(old);
    }
  }
  return r;
}

// Top-level windows are children of the root (no window manager runs).
bool shownAlready(Display* d, const char* title) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  bool found = false;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      found = XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && titleOf(d, children[i]) == title;
    }
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ravnik_stopwatch TITLE\n");
    return 2;
  }
  const char* title = argv[1];
  Display* d = XOpenDisplay(nullptr);
  int damageEvent = 0, damageError = 0;
  if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError)) return 1;
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  // Ready: whatever is made and mapped from now on is seen.
  std::printf("ready\n");
  std::fflush(stdout);
  if (shownAlready(d, title)) {
    long long now = nowMs();
    print(now);
    print(now);
    return 0;
  }
  // Each top-level window is watched for drawing from its creation on, so
  // its first frame cannot come before the watch does. Qt gives its windows
  // no background, so the server draws nothing into them on the map itself.
  Window shown = 0;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == CreateNotify) {
      XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (!shown && e.type == MapNotify && titleOf(d, e.xmap.window) == title) {
      shown = e.xmap.window;
      print(nowMs());
    } else if (shown && e.type == damageEvent + XDamageNotify &&
               reinterpret_cast<XDamageNotifyEvent*>(&e)->drawable == shown) {
      break;
    }
  }
  print(nowMs());
  XCloseDisplay(d);
  return 0;
}
