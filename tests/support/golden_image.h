// Golden pictures: a rendered picture compared with the PNG kept under
// tests/golden/<folder>/<name>.png, channel by channel within a small
// tolerance. With MOSA_UPDATE_GOLDEN set (scripts/update-golden.sh) the
// picture is written there instead of compared; a test never rewrites a
// golden picture by itself. A picture that does not match is written to
// <build>/golden-out/<folder>/<name>.png for a look.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orka::Testing {

// Largest difference allowed in any channel of a pixel, 0 to 255.
constexpr int kGoldenTolerance = 8;

// True when the golden pictures are being rewritten.
bool UpdatingGolden();

// The worst per-channel difference of two ARGB pictures and how many
// pixels exceed the tolerance.
struct PictureDifference {
  int worst = 0;
  size_t pixels = 0;
};
PictureDifference ComparePictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                  int tolerance = kGoldenTolerance);

// Success when argb (width x height, top row first) matches the golden
// picture, or when it has just been written in update mode.
::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name,
                                         uint32_t width, uint32_t height,
                                         const std::vector<uint32_t>& argb);

}  // namespace Orka::Testing
