// When copies of a mesh on a grid may go nearest the eye first, and the
// order they then go in.
#include "effects/draw_order.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/matrix.h"
#include "procedural_fixture.h"

namespace Mosa::Testing {
namespace {

namespace Platform = Orka::Platform;
using Platform::RenderState;

// Checks two halves of drawing grid copies front to back: whether the order may be changed at all,
// and what the sorted order is. The first depends on the box size against the grid pitch and on
// the device's depth and blend states, so each case sets those states before asking. The second
// sorts a plain list of world matrices and needs no device.
struct AnyOrderCase {
  const char* name;
  float halfSize;  // of the test box
  float pitch;
  RenderState state;  // set to value before asking
  uint32_t value;
  bool anyOrder;
};

TEST_F(RecordingEffectsTest, CopiesDrawInAnyOrderOnlyApartAndDecidedByDepth) {
  // A box is twice its half size wide: 0.495 gives 0.99 and leaves a gap at pitch 1, while 0.5
  // fills the pitch exactly and already counts as too close. The state cases keep 0.45, so that
  // the state alone decides them.
  const AnyOrderCase cases[] = {
      {"apart, depth decides", 0.45f, 1.0f, RenderState::kAlphaBlendEnable, 0, true},
      {"just apart", 0.495f, 1.0f, RenderState::kAlphaBlendEnable, 0, true},
      {"too close", 0.5f, 1.0f, RenderState::kAlphaBlendEnable, 0, false},
      {"overlapping", 0.8f, 1.0f, RenderState::kAlphaBlendEnable, 0, false},
      {"blending", 0.45f, 1.0f, RenderState::kAlphaBlendEnable, 1, false},
      {"no depth test", 0.45f, 1.0f, RenderState::kZEnable, 0, false},
      {"no depth writes", 0.45f, 1.0f, RenderState::kZWriteEnable, 0, false},
  };
  for (const AnyOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Render states persist between cases, so all three return to values that allow any order
    // before the case overrides one of them.
    device.SetRenderState(RenderState::kZEnable, 1);
    device.SetRenderState(RenderState::kZWriteEnable, 1);
    device.SetRenderState(RenderState::kAlphaBlendEnable, 0);
    device.SetRenderState(c.state, c.value);
    CTestMesh box("box", c.halfSize);
    EXPECT_EQ(CopiesDrawInAnyOrder(engine, box.mesh, c.pitch), c.anyOrder);
  }
  CMosaMesh empty;  // no modifiers: draws nothing
  empty.Evaluate();
  EXPECT_FALSE(CopiesDrawInAnyOrder(engine, empty, 1.0f));
}

TEST(SortNearestFirst, OrdersByDistanceOfTheOriginFromTheEyeKeepingTies) {
  namespace M = Orka::Math;
  std::vector<Platform::Matrix> worlds = {
      M::MatrixTranslation(5, 0, 0), M::MatrixTranslation(0, 0, 2),
      M::MatrixMultiply(M::MatrixTranslation(1, 0, 0), M::MatrixRotationY(1.5707964f)),
      M::MatrixTranslation(0, 0, -2), M::MatrixTranslation(0, 3, 0)};
  const std::vector<Platform::Matrix> original = worlds;
  NearestFirstScratch scratch;
  // With the eye at the origin, the distance is the length of each translation. Entries 1 and 3
  // both lie at 2, on opposite sides, and must keep their order, giving 2, 1, 3, 4, 0.
  SortNearestFirst(&worlds, {0, 0, 0, 0}, &scratch);
  // Distances 5, 2, 1 (turned onto the z axis), 2 and 3.
  const std::vector<Platform::Matrix> expected = {original[2], original[1], original[3],
                                                  original[4], original[0]};
  EXPECT_EQ(worlds, expected);
}

}  // namespace
}  // namespace Mosa::Testing
