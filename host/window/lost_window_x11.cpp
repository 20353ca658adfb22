#include <X11/Xlib.h>

#include <atomic>

#include "host/window/lost_window.h"

namespace host {

namespace {

std::atomic<bool> lost{false};
XErrorHandler earlier = nullptr;

// The errors of a window that is no more; any other goes on to the handler before ours.
int OnXError(Display* display, XErrorEvent* event) {
  if (event->error_code == BadWindow || event->error_code == BadDrawable) {
    lost = true;
    return 0;
  }
  return earlier ? earlier(display, event) : 0;
}

}  // namespace

void WatchForLostWindow() {
  const XErrorHandler before = XSetErrorHandler(OnXError);
  if (before != OnXError) earlier = before;
}

bool WindowWasLost() { return lost; }

}  // namespace host
