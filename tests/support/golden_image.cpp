// Comparing pictures with golden ones, and rewriting them on request.
#include "tests/support/golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/image/image_file.h"

namespace Orka::Testing {

namespace fs = std::filesystem;

// Unset, empty and "0" mean no; any other value, even "false", means yes.
bool UpdatingGolden() {
  const char* update = std::getenv("MOSA_UPDATE_GOLDEN");
  return update && *update && std::string(update) != "0";
}

PictureDifference ComparePictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                  int tolerance) {
  PictureDifference d;
  // Stops at the end of the shorter picture without reporting the difference in size, so callers
  // compare dimensions first.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int pixelWorst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // Converted to int before subtracting, as unsigned values would wrap around when cb is
      // larger.
      const int ca = static_cast<int>((a[i] >> shift) & 0xFF);
      const int cb = static_cast<int>((b[i] >> shift) & 0xFF);
      pixelWorst = std::max(pixelWorst, std::abs(ca - cb));
    }
    d.worst = std::max(d.worst, pixelWorst);
    // A pixel counts once, by its worst channel: with tolerance 8, differences of 3, 9, 0 and 0
    // count it, while 8 would not. Smaller differences still show in worst.
    if (pixelWorst > tolerance) ++d.pixels;
  }
  return d;
}

::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name,
                                         uint32_t width, uint32_t height,
                                         const std::vector<uint32_t>& argb) {
  // Widening width first keeps the product from wrapping at 32 bits. The check precedes update
  // mode, so a picture of the wrong size never becomes golden.
  if (argb.size() != size_t{width} * height)
    return ::testing::AssertionFailure() << name << ": the picture holds " << argb.size()
                                         << " pixels, not " << width << " x " << height;
  const fs::path golden = fs::path(MOSA_SOURCE_DIR) / "tests" / "golden" / folder / (name + ".png");
  if (UpdatingGolden()) {
    std::error_code ec;
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // failed write below.
    fs::create_directories(golden.parent_path(), ec);
    if (!Platform::WritePngFile(golden.string(), width, height, argb))
      return ::testing::AssertionFailure() << "could not write " << golden;
    return ::testing::AssertionSuccess();
  }
  Platform::Image expected;
  if (!Platform::DecodeImageFile(golden.string(), &expected))
    return ::testing::AssertionFailure()
           << golden << " is missing: run scripts/update-golden.sh and look at it";
  // Needed besides the pixel comparison: 2 x 8 and 4 x 4 pictures hold equally many pixels.
  if (expected.width != width || expected.height != height)
    return ::testing::AssertionFailure() << golden << " is " << expected.width << " x "
                                         << expected.height << ", not " << width << " x "
                                         << height;
  const PictureDifference d = ComparePictures(argb, expected.argb);
  if (d.pixels == 0) return ::testing::AssertionSuccess();
  const fs::path out = fs::path(MOSA_BINARY_DIR) / "golden-out" / folder / (name + ".png");
  std::error_code ec;
  // Errors are ignored here because the result is a failure either way.
  fs::create_directories(out.parent_path(), ec);
  Platform::WritePngFile(out.string(), width, height, argb);
  return ::testing::AssertionFailure() << name << ": " << d.pixels << " pixels differ by up to "
                                       << d.worst << " (picture written to " << out << ")";
}

}  // namespace Orka::Testing
