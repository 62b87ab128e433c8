// The clear effect: a depth-only clear in the colour of "R", "G" and "B",
// which it rewrites from its "rand" source every frame.
#include <gtest/gtest.h>

#include "effects/effect_clear_screen.h"
#include "patterns/object_registry.h"
#include "scene_effect_fixture.h"

namespace Mosa::Testing {
namespace {

using Platform::CallKind;

// The shared generator's draws from its initial state, worked out here
// independently of the code under test.
class ExpectedRand {
 public:
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

class ClearScreenTest : public SceneEffectTest {
 protected:
  int Int(const char* name) { return Params<int>(clear).GetValue(name); }

  CEffectClearScreen clear;
};

TEST_F(ClearScreenTest, ClearsOnlyTheDepthWithTheColourOfFreshRandomComponents) {
  ExpectedRand rand;
  for (int frame = 0; frame < 3; ++frame) {
    const int r = rand.Next() % 256, g = rand.Next() % 256, b = rand.Next() % 256;
    device.ClearLog();
    clear.Render(0.0);

    const auto clears = device.CallsOf(CallKind::kClear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].clearFlags, Platform::kClearZBuffer) << "the colour buffer stays";
    EXPECT_EQ(clears[0].color, 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    EXPECT_EQ(clears[0].z, 1.0f);
    EXPECT_EQ(clears[0].stencil, 0u);
    // The stored components are the ones a saved document would hold.
    EXPECT_EQ(Int("R"), r);
    EXPECT_EQ(Int("G"), g);
    EXPECT_EQ(Int("B"), b);
  }
}

TEST_F(ClearScreenTest, EveryReadOfRandDrawsAgain) {
  ExpectedRand rand;
  for (int read = 0; read < 5; ++read) EXPECT_EQ(Int("rand"), rand.Next() % 256);
}

TEST_F(ClearScreenTest, AReferenceOnAComponentWinsOverTheStoredValue) {
  CEffectClearScreen other;
  Params<int>(other).SetValue("ZBuffer", 0x1234);
  ASSERT_TRUE(Orka::Patterns::RegisterObject("other", &other));
  Params<int>(clear).SetReference("G", "other", "ZBuffer");

  ExpectedRand rand;
  const int r = rand.Next() % 256;
  rand.Next();  // the draw stored into G, which the reference hides
  const int b = rand.Next() % 256;
  clear.Render(0.0);
  const auto clears = device.CallsOf(CallKind::kClear);
  ASSERT_EQ(clears.size(), 1u);
  // Components are masked to 8 bits: 0x1234 gives 0x34.
  EXPECT_EQ(clears[0].color, 0xFF000000u | uint32_t(r) << 16 | 0x3400u | uint32_t(b));
}

TEST_F(ClearScreenTest, DeclaresItsParametersInDocumentOrder) {
  const auto& ints = Params<int>(clear).variables;
  ASSERT_EQ(ints.size(), 5u);
  const char* names[] = {"R", "G", "B", "ZBuffer", "rand"};
  for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(ints[i].GetName(), names[i]);
  EXPECT_EQ(ints[3].GetStoredValue(), 1);
  EXPECT_NE(ints[4].GetSource(), nullptr);
  EXPECT_EQ(clear.GetClassName(), "Mosa::CEffectClearScreen");
}

}  // namespace
}  // namespace Mosa::Testing
