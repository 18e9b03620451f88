#pragma once
// The start-up driver's eye and hand on the X display: finds the viewable top-level window of a
// process (by _NET_WM_PID, which GTK sets) and tells, from a screenshot of it, whether the page
// has been painted: a blank web view is one or two colours, any page with text has many. It
// can also take the keyboard focus away from every window, as switching to another program
// would, and give it back to the window under the pointer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirabont::bench {

class PaintWatch {
 public:
  // Fewer distinct colours than this is a blank or background-only view.
  static constexpr std::size_t kPaintedColours = 16;

  PaintWatch() : display_(XOpenDisplay(nullptr)) {
    // A window may go away between finding it and reading it; that is not an error here.
    XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
    if (display_) pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
  }
  ~PaintWatch() {
    if (display_) XCloseDisplay(display_);
  }
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

  bool ok() const { return display_ != nullptr; }

  struct Look {
    bool viewable = false;
    bool painted = false;
  };

  // Away: no window has the focus. Back: the focus follows the pointer again (the display
  // server's own default, without a window manager).
  void set_focus_away(bool away) {
    if (!display_) return;
    if (away) XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    else XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }

  // One look at the window of `pid` (forgets the previous process's window on a new pid).
  Look look(pid_t pid) {
    Look result;
    if (!display_) return result;
    if (pid != pid_) {
      pid_ = pid;
      window_ = 0;
    }
    if (!window_) window_ = find(pid);
    if (!window_) return result;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window_, &attributes) || attributes.map_state != IsViewable) return result;
    result.viewable = true;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return result;
    result.painted = colours_at_least(image, kPaintedColours);
    XDestroyImage(image);
    return result;
  }

 private:
  Window find(pid_t pid) {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable ||
          attributes.width < 100)
        continue;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, left = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                             &left, &data) == Success &&
          data) {
        if (format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
          found = children[i];
        XFree(data);
      }
    }
    if (children) XFree(children);
    return found;
  }

  static bool colours_at_least(XImage* image, std::size_t wanted) {
    std::vector<std::uint32_t> seen;
    bool direct = image->bits_per_pixel == 32;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
        auto pixel = (direct ? row[x] : static_cast<std::uint32_t>(XGetPixel(image, x, y))) & 0xFFFFFFu;
        bool known = false;
        for (auto colour : seen)
          if (colour == pixel) {
            known = true;
            break;
          }
        if (known) continue;
        seen.push_back(pixel);
        if (seen.size() >= wanted) return true;
      }
    return false;
  }

  Display* display_;
  Atom pid_atom_ = 0;
  pid_t pid_ = 0;
  Window window_ = 0;
};

}  // namespace mirabont::bench
