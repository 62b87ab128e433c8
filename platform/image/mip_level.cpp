// CPU mip levels (see mip_level.h).
#include "platform/image/mip_level.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orka::Platform {

namespace {

// Where each lower texel of one axis samples the upper level: the first of
// the two upper texels and the weight of the second, in 1/256.
struct Tap {
  uint32_t first = 0, second = 0;
  uint32_t weight = 0;
};

// The texel centre maps to (i + 0.5) * upper / lower - 0.5 in upper texels,
// computed in single precision as the blit's sampler does.
std::vector<Tap> Taps(uint32_t upper, uint32_t lower) {
  std::vector<Tap> taps(lower);
  for (uint32_t i = 0; i < lower; ++i) {
    const float at = (float(i) + 0.5f) * float(upper) / float(lower) - 0.5f;
    const float floor = std::floor(at);
    const int64_t first = int64_t(floor);
    const auto clamp = [upper](int64_t texel) {
      return uint32_t(std::clamp<int64_t>(texel, 0, int64_t(upper) - 1));
    };
    taps[i].first = clamp(first);
    taps[i].second = clamp(first + 1);
    taps[i].weight = uint32_t(std::lround((at - floor) * 256.0f));
  }
  return taps;
}

// a to b by weight/256, per byte, rounded to nearest.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t blended = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    blended |= ((x * (256 - weight) + y * weight + 128) >> 8) << shift;
  }
  return blended;
}

// The same for a weight of 128: the mean of each byte, rounded up.
uint32_t Mean(uint32_t a, uint32_t b) { return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7Fu); }

}  // namespace

void MakeLowerLevel(const uint32_t* upper, uint32_t width, uint32_t height, uint32_t* lower) {
  const uint32_t lowerWidth = LowerLevelSide(width), lowerHeight = LowerLevelSide(height);
  if (width == 2 * lowerWidth && height == 2 * lowerHeight) {
    // Exact halving, the usual case: every weight is 128.
    for (uint32_t y = 0; y < lowerHeight; ++y) {
      const uint32_t* top = upper + size_t(2 * y) * width;
      const uint32_t* bottom = top + width;
      uint32_t* out = lower + size_t(y) * lowerWidth;
      for (uint32_t x = 0; x < lowerWidth; ++x)
        out[x] = Mean(Mean(top[2 * x], top[2 * x + 1]), Mean(bottom[2 * x], bottom[2 * x + 1]));
    }
    return;
  }
  const std::vector<Tap> columns = Taps(width, lowerWidth), rows = Taps(height, lowerHeight);
  for (uint32_t y = 0; y < lowerHeight; ++y) {
    const uint32_t* top = upper + size_t(rows[y].first) * width;
    const uint32_t* bottom = upper + size_t(rows[y].second) * width;
    uint32_t* out = lower + size_t(y) * lowerWidth;
    for (uint32_t x = 0; x < lowerWidth; ++x) {
      const Tap& column = columns[x];
      out[x] = Blend(Blend(top[column.first], top[column.second], column.weight),
                     Blend(bottom[column.first], bottom[column.second], column.weight),
                     rows[y].weight);
    }
  }
}

}  // namespace Orka::Platform
