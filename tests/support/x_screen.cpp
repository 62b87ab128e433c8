// Root-window grabs through Xlib.
#include "tests/support/x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace Mosa::Testing {

namespace {

// The result is a signed int so that DifferingShare can subtract two channels and take the
// absolute value. For 0xE02020 and shift 16 it gives 0xE0, 224.
int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Where in the mask the channel starts.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  // A mask of 0xFF0000 is shifted 16 times before its lowest bit is set, giving 16. The test for
  // zero ends the loop for an empty mask, which would otherwise run forever.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A window gone meanwhile (the program ended) is an error to report, not
// the end of the test process that Xlib's default handler makes it.
bool g_failed = false;
int NoteError(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

// Runs calls with errors noted; whether none came. The round trip at the
// end has the server answer every call first.
template <class Calls>
bool WithoutErrors(Display* display, Calls&& calls) {
  g_failed = false;
  const XErrorHandler previous = XSetErrorHandler(NoteError);
  calls();
  XSync(display, False);
  XSetErrorHandler(previous);
  return !g_failed;
}

}  // namespace

XScreen::XScreen(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XScreen::~XScreen() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

Orka::Platform::Image XScreen::Grab(const PixelRegion& region) {
  Orka::Platform::Image image;
  Display* display = static_cast<Display*>(display_);
  if (!display || region.width <= 0 || region.height <= 0) return image;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, root, &attributes)) return image;
  // XGetImage answers a rectangle that leaves the root window with a BadMatch error, and Xlib's
  // default error handler ends the process. The bounds are therefore checked first.
  if (region.x < 0 || region.y < 0 || region.x + region.width > attributes.width ||
      region.y + region.height > attributes.height)
    return image;
  XImage* grabbed = XGetImage(display, root, region.x, region.y, region.width, region.height,
                              AllPlanes, ZPixmap);
  if (!grabbed) return image;
  const int redShift = ShiftOf(grabbed->red_mask), greenShift = ShiftOf(grabbed->green_mask),
            blueShift = ShiftOf(grabbed->blue_mask);
  image.width = static_cast<uint32_t>(region.width);
  image.height = static_cast<uint32_t>(region.height);
  image.argb.resize(image.width * image.height);
  for (int y = 0; y < region.height; ++y) {
    for (int x = 0; x < region.width; ++x) {
      const unsigned long pixel = XGetPixel(grabbed, x, y);
      const uint32_t r = (pixel & grabbed->red_mask) >> redShift;
      const uint32_t g = (pixel & grabbed->green_mask) >> greenShift;
      const uint32_t b = (pixel & grabbed->blue_mask) >> blueShift;
      image.argb[static_cast<size_t>(y) * image.width + x] =
          0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    }
  }
  XDestroyImage(grabbed);
  return image;
}

bool XScreen::SetCardinal(unsigned long window, const std::string& name, long value) {
  Display* display = static_cast<Display*>(display_);
  if (!display) return false;
  const Atom property = XInternAtom(display, name.c_str(), False);
  return WithoutErrors(display, [&] {
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  });
}

long XScreen::Cardinal(unsigned long window, const std::string& name) {
  Display* display = static_cast<Display*>(display_);
  if (!display) return -1;
  const Atom property = XInternAtom(display, name.c_str(), False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long value = -1;
  WithoutErrors(display, [&] {
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
      value = *reinterpret_cast<long*>(data);
  });
  if (data) XFree(data);
  return value;
}

uint32_t RgbAt(const Orka::Platform::Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height))
    return 0;
  // Clearing alpha lets callers compare with plain 0xRRGGBB values. A black texel also gives 0,
  // the same as a point outside.
  return image.argb[static_cast<size_t>(y) * image.width + x] & 0x00FFFFFFu;
}

double DifferingShare(const Orka::Platform::Image& a, const Orka::Platform::Image& b,
                      const PixelRegion& region, int tolerance) {
  if (a.width != b.width || a.height != b.height || region.width <= 0 || region.height <= 0)
    return 1.0;
  // The region is clipped to the image, and the share is taken over what remains. With x = -10 and
  // width 30 on an image 15 wide, columns 0 to 14 count.
  const int x1 = std::min<int>(region.x + region.width, static_cast<int>(a.width));
  const int y1 = std::min<int>(region.y + region.height, static_cast<int>(a.height));
  const int x0 = std::max(region.x, 0), y0 = std::max(region.y, 0);
  if (x0 >= x1 || y0 >= y1) return 1.0;
  size_t differing = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = RgbAt(a, x, y), q = RgbAt(b, x, y);
      for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(p, shift) - Channel(q, shift)) > tolerance) {
          ++differing;
          // A texel counts once however many of its channels differ, which keeps the share at 1 or
          // below.
          break;
        }
      }
    }
  }
  // The area cannot be zero here, since an empty clipped region has already returned 1.0.
  return static_cast<double>(differing) / (static_cast<double>(x1 - x0) * (y1 - y0));
}

}  // namespace Mosa::Testing
