// Screenshots of an X display for end-to-end tests: a rectangle of the root
// window read with XGetImage into ARGB texels (what the screen shows, the
// program's window included), and the comparisons the tests wait on; and
// the window properties of the settle handshake (platform/window/settle_probe.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/image/image_file.h"

namespace Mosa::Testing {

// A rectangle in pixels: x, y of its top left corner, width, height.
struct PixelRegion {
  int x = 0, y = 0, width = 0, height = 0;
};

class XScreen {
 public:
  // Connects to display (":N"); Open() tells whether that worked.
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Open() const { return display_ != nullptr; }
  // The texels of region of the root window (opaque ARGB); an empty image
  // when the region does not lie on the screen or cannot be read.
  Orka::Platform::Image Grab(const PixelRegion& region);
  // A property of window holding one 32-bit CARDINAL: set (the server has
  // it when this returns; false when it could not be), and read (-1 when
  // the window has no such property).
  bool SetCardinal(unsigned long window, const std::string& name, long value);
  long Cardinal(unsigned long window, const std::string& name);

 private:
  void* display_ = nullptr;  // Display*
};

// The texel at (x, y) with its alpha byte cleared (0x00RRGGBB); 0 outside.
uint32_t RgbAt(const Orka::Platform::Image& image, int x, int y);

// The share of texels in region (0 to 1) whose red, green or blue differ by
// more than tolerance between two images of the same size; 1 when the sizes
// differ or the region is empty.
double DifferingShare(const Orka::Platform::Image& a, const Orka::Platform::Image& b,
                      const PixelRegion& region, int tolerance = 0);

}  // namespace Mosa::Testing
