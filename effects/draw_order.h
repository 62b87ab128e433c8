// Draws of one mesh at many places, nearest the eye first: the depth test
// then rejects the fragments hidden behind nearer copies before they are
// shaded. Only where the order provably leaves the picture as it is.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/device.h"

namespace Orka::Zef {
class CZef;
}  // namespace Orka::Zef

namespace Mosa {

class CMosaMesh;

// Least room between the footprints of neighbouring copies for
// CopiesDrawInAnyOrder.
constexpr float kMinGap = 0.01f;

// Whether copies of the mesh placed on a square grid of this pitch (each
// moved along the grid's axes, then all turned and moved alike) give the
// same picture in any order. They do when the device tests and writes depth
// without blending, so each pixel keeps its nearest fragment, and the
// copies stand apart: the mesh's vertices lie within |x|, |z| <= (pitch -
// kMinGap) / 2 of its origin. Along any ray two such copies are then at
// least kMinGap apart, far above depth rounding at the sample's near and
// far planes, so no pixel sees two of them at the same depth and which one
// came first cannot show. False for a mesh that draws nothing. Evaluates
// the mesh (as its draws would).
bool CopiesDrawInAnyOrder(const Orka::Zef::CZef& engine, CMosaMesh& mesh, float pitch);

// What SortNearestFirst works in; kept by the caller from frame to frame,
// so that sorting allocates nothing once the vectors have grown.
struct NearestFirstScratch {
  std::vector<std::pair<float, uint32_t>> keys;  // distance, place in the input
  std::vector<Orka::Platform::Matrix> sorted;
};

// Reorders the world matrices (each placing one copy, its origin in the
// last row) by the distance of that origin from the eye, nearest first;
// ties keep their order.
void SortNearestFirst(std::vector<Orka::Platform::Matrix>* worlds,
                      const Orka::Platform::Vector4& eye, NearestFirstScratch* scratch);

}  // namespace Mosa
