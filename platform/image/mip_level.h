// Mip levels made on the CPU, texel for texel what Mesa's glGenerateMipmap
// makes (a linear blit of each level into the next): on llvmpipe that blit
// compiles a shader the first time, which costs far more at start-up than
// filtering the texels here.
#pragma once

#include <cstdint>

namespace Orka::Platform {

// The size of the level below one of this size: half, rounded down, at
// least 1.
constexpr uint32_t LowerLevelSide(uint32_t side) { return side > 1 ? side / 2 : 1; }

// Fills lower (LowerLevelSide(width) x LowerLevelSide(height) texels) from
// upper (width x height texels, rows packed): each lower texel is the
// bilinear sample of upper at the texel's centre, clamped at the edges,
// with weights of 1/256 and each of the three blends rounded to nearest.
// Each byte of a texel is one channel, filtered on its own.
void MakeLowerLevel(const uint32_t* upper, uint32_t width, uint32_t height, uint32_t* lower);

}  // namespace Orka::Platform
