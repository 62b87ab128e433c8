// The procedural effects on the recording device: the parallax copies, the
// frozen-bars field, the particle spiral and its position table, and the
// flicker's change rule.
//
// [SECTION] Parallax
// [SECTION] Frozen bars
// [SECTION] Particles
// [SECTION] Flicker
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_flicker.h"
#include "effects/effect_frozen_bars.h"
#include "effects/effect_parallax.h"
#include "effects/effect_particle.h"
#include "engine/matrix.h"
#include "procedural_fixture.h"

namespace Mosa::Testing {
namespace {

using Orka::Zef::CRect;
using Platform::CallKind;
using Platform::RecordedCall;

// The translation part of a row-vector world matrix.
struct Translation {
  float x, y, z;
};
// With row vectors the offset is in the fourth row, columns 0 to 2.
Translation TranslationOf(const Platform::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The rectangle a screen-rectangle draw covers, as fractions of the
// 1024 x 768 viewport (vertices sit half a pixel up and left).
CRect DrawnRect(const RecordedCall& draw) {
  const auto v = draw.ScreenVertices();
  // An ASSERT macro can't be used in a function that returns a value, so the count is reported
  // here and the early return below protects the indexing.
  EXPECT_EQ(v.size(), 4u);
  if (v.size() != 4) return {};
  // Vertices 0 and 2 are opposite corners, top left and bottom right. Adding the half pixel back
  // makes x = -0.5 the fraction 0 and x = 1023.5 the fraction 1.
  return CRect{(v[0].x + 0.5f) / 1024.0f, (v[2].x + 0.5f) / 1024.0f, (v[0].y + 0.5f) / 768.0f,
               (v[2].y + 0.5f) / 768.0f};
}

// The tolerance of 1e-4 is about a tenth of a pixel on this viewport.
void ExpectRectNear(const CRect& actual, const CRect& expected) {
  EXPECT_NEAR(actual.left, expected.left, 1e-4f);
  EXPECT_NEAR(actual.right, expected.right, 1e-4f);
  EXPECT_NEAR(actual.top, expected.top, 1e-4f);
  EXPECT_NEAR(actual.bottom, expected.bottom, 1e-4f);
}

//-----------------------------------------------------------------------------
// [SECTION] Parallax
//-----------------------------------------------------------------------------

struct ParallaxCase {
  double t;
  float speed;
  float f;  // expected fractional part of t * speed
};

class ParallaxTest : public RecordingEffectsTest,
                     public ::testing::WithParamInterface<ParallaxCase> {};

TEST_P(ParallaxTest, DrawsTwoCopiesAroundTheFraction) {
  const ParallaxCase c = GetParam();
  CEffectParallax effect;
  SetParameter(effect, "speed", c.speed);
  SetParameter(effect, "textureID", std::string("clouds"));
  const Platform::Texture* clouds = AddTextureObject("clouds");
  effect.Render(c.t);

  const auto draws = ScreenDraws();
  ASSERT_EQ(draws.size(), 2u);
  // The copies share the edge at f. For t = 2.25 and speed 1 they span -0.75 to 0.25 and 0.25 to
  // 1.25, so together they fill the screen from 0 to 1.
  ExpectRectNear(DrawnRect(draws[0]), {c.f - 1.0f, c.f, 0.0f, 1.0f});
  ExpectRectNear(DrawnRect(draws[1]), {c.f, c.f + 1.0f, 0.0f, 1.0f});
  for (const RecordedCall& draw : draws) {
    EXPECT_EQ(draw.primitive, Platform::PrimitiveType::kTriangleFan);
    EXPECT_EQ(draw.ScreenVertices()[0].diffuse, 0x00FFFFFFu);
    // This is the state recorded with the draw itself; the device's current state, checked after
    // the loop, is what the effect leaves behind.
    EXPECT_FALSE(draw.draw.zEnable);
    EXPECT_FALSE(draw.draw.zWriteEnable);
    EXPECT_EQ(draw.draw.texture0, clouds);
  }
  // Depth testing is on again for whatever draws next.
  EXPECT_TRUE(device.CurrentDrawState().zEnable);
  EXPECT_TRUE(device.CurrentDrawState().zWriteEnable);
}

INSTANTIATE_TEST_SUITE_P(Times, ParallaxTest,
                         ::testing::Values(ParallaxCase{2.25, 1.0f, 0.25f},
                                           ParallaxCase{3.0, 0.5f, 0.5f},
                                           ParallaxCase{0.0, 1.0f, 0.0f},
                                           // A negative product keeps a negative fraction.
                                           ParallaxCase{2.25, -1.0f, -0.25f}));

//-----------------------------------------------------------------------------
// [SECTION] Frozen bars
//-----------------------------------------------------------------------------

TEST_F(RecordingEffectsTest, FrozenBarsDrawEveryGridPointWithTheBulgeOnTop) {
  CTestMesh box("KSC_box_ChamferBox01");
  CEffectFrozenBars effect;
  // The parameter defaults to 0; the lift expected below is the one for 1.
  SetParameter(effect, "bombo", 1.0f);
  const double t = 0.7;
  effect.Render(t);

  const auto draws = MeshDraws();
  // 21 positions from -10 to 10 on each axis, so 21 * 21 draws.
  ASSERT_EQ(draws.size(), 441u);
  const float w = 2.0f * static_cast<float>(t);
  size_t k = 0;
  for (int i = -10; i <= 10; ++i) {
    // k grows with the inner loop, so the draws must come in this order too: z runs fastest, then
    // x.
    for (int j = -10; j <= 10; ++j, ++k) {
      const Translation at = TranslationOf(draws[k].draw.world);
      ASSERT_EQ(at.x, static_cast<float>(i)) << k;
      ASSERT_EQ(at.z, static_cast<float>(j)) << k;
      const float wave = std::cos(0.2f * j + w) + std::sin(0.2f * i + w);
      // The lift falls off with the distance along both axes: 2.0 at the centre, 1.0 at the middle
      // of an edge such as (10, 0), and 0 at the four corners. The fixed values below pin the two
      // extremes independently of this formula.
      const float lift = (20 - std::abs(i) - std::abs(j)) * 0.1f;
      ASSERT_NEAR(at.y - wave, lift, 1e-5f) << i << ", " << j;
      if (i == 0 && j == 0) {
        EXPECT_NEAR(at.y - wave, 2.0f, 1e-5f);
      }
      if (std::abs(i) == 10 && std::abs(j) == 10) {
        EXPECT_NEAR(at.y - wave, 0.0f, 1e-5f);
      }
    }
  }
}

TEST_F(RecordingEffectsTest, FrozenBarsWithoutTheirMeshDrawNothing) {
  // A mesh is present but under another name, so the effect must look its mesh up by name and not
  // take whichever exists.
  CTestMesh other("another mesh");
  CEffectFrozenBars effect;
  effect.Render(1.0);
  EXPECT_TRUE(MeshDraws().empty());
}

//-----------------------------------------------------------------------------
// [SECTION] Particles
//-----------------------------------------------------------------------------

// How many of the next n draws of a fresh generator are not 0 modulo 20,
// from the generator's own recurrence.
size_t EntriesFromFreshGenerator(int n) {
  uint32_t state = 1;
  size_t entries = 0;
  for (int k = 0; k < n; ++k) {
    state = state * 214013u + 2531011u;
    // A multiple of 20 leaves no entry. The first four draws, 41, 18467, 6334 and 26500, give
    // three entries, since 26500 is divisible by 20.
    if (((state >> 16) & 0x7FFF) % 20 != 0) ++entries;
  }
  return entries;
}

TEST_F(RecordingEffectsTest, EveryParticleEffectAddsToTheSharedTable) {
  CEffectParticle first;
  // One construction takes 200 draws. About one in 20 is dropped, so some 190 entries are
  // expected, and the bounds below make sure that the table is shorter than the number of draws.
  const size_t one = EntriesFromFreshGenerator(200);
  EXPECT_EQ(GetParticlePositions().size(), one);
  EXPECT_GT(one, 170u);
  EXPECT_LT(one, 200u);
  CEffectParticle second;
  // The second effect continues the same draw sequence and appends, so the total equals that of
  // 400 draws in one run.
  EXPECT_EQ(GetParticlePositions().size(), EntriesFromFreshGenerator(400));
}

TEST_F(RecordingEffectsTest, ParticlesOfTypeTwoDrawNothing) {
  CTestMesh sting("KSC_quartz_sting");
  // The type keeps its default of 2. The mesh is there and 200 particles are requested, so only
  // the type can be what stops the drawing.
  CEffectParticle effect;
  effect.Render(1.0);
  EXPECT_TRUE(MeshDraws().empty());
}

struct ParticleCountCase {
  int effects;    // particle effects constructed
  int requested;  // "particles"
};

class ParticleCountTest : public RecordingEffectsTest,
                          public ::testing::WithParamInterface<ParticleCountCase> {};

TEST_P(ParticleCountTest, DrawsTheRequestedCountBoundedByTheTable) {
  const ParticleCountCase c = GetParam();
  CTestMesh sting("KSC_quartz_sting");
  std::vector<std::unique_ptr<CEffectParticle>> effects;
  // Each construction lengthens the shared table, although only the first effect is rendered.
  for (int k = 0; k < c.effects; ++k) effects.push_back(std::make_unique<CEffectParticle>());
  CEffectParticle& effect = *effects.front();
  SetParameter(effect, "type", 0);
  SetParameter(effect, "particles", c.requested);
  effect.Render(0.0);
  const size_t table = GetParticlePositions().size();
  // The request must not be negative here: the cast would turn it into a huge size and the table
  // would always be the smaller one.
  EXPECT_EQ(MeshDraws().size(), std::min<size_t>(table, static_cast<size_t>(c.requested)));
}

INSTANTIATE_TEST_SUITE_P(Counts, ParticleCountTest,
                         ::testing::Values(ParticleCountCase{1, 200},  // the table is shorter
                                           ParticleCountCase{2, 200},  // two tables' worth
                                           ParticleCountCase{1, 50}, ParticleCountCase{1, 0}));

TEST_F(RecordingEffectsTest, ParticlesSitOnTheSpiralAndTurn) {
  CTestMesh sting("KSC_quartz_sting");
  CEffectParticle effect;
  SetParameter(effect, "type", 1);
  // With 100 particles, number k lies at the fraction k / 100 of the spiral, which is 0.25 for
  // number 25.
  SetParameter(effect, "particles", 100);
  const float t = 0.5f;
  effect.Render(t);
  const auto draws = MeshDraws();
  ASSERT_EQ(draws.size(), 100u);

  // Particle 25: e = 0.25, angle 0.25 x 5 laps x 3.14.
  const float e = 0.25f, theta = e * 5.0f * 3.14f;
  // The radius of 1 sways by 0.1 with the time, with sine for x and cosine for z.
  const float x = (std::sin(t) * 0.1f + 1.0f) * std::sin(theta);
  const float z = (std::cos(t) * 0.1f + 1.0f) * std::cos(theta);
  // The height starts at -2.5 for the first particle and rises towards 2.5; at a quarter of the
  // way it is -1.25.
  const float y = e * 5.0f - 2.5f;
  // Rendering writes the computed positions back into the shared table, before the turn by -t that
  // only the world matrix has.
  const auto& stored = GetParticlePositions()[25];
  EXPECT_NEAR(stored.x, x, 1e-5f);
  EXPECT_NEAR(stored.y, y, 1e-5f);
  EXPECT_NEAR(stored.z, z, 1e-5f);
  namespace M = Orka::Math;
  // Read from left to right: the particle turns about its own axis by -theta, moves to its place,
  // and then the whole spiral turns about the origin by -t. Another order would give other
  // positions.
  const Platform::Matrix expected = M::MatrixMultiply(
      M::MatrixMultiply(M::MatrixRotationY(-theta), M::MatrixTranslation(x, y, z)),
      M::MatrixRotationY(-t));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(draws[25].draw.world.m[r][c], expected.m[r][c], 1e-5f) << r << c;
}

//-----------------------------------------------------------------------------
// [SECTION] Flicker
//-----------------------------------------------------------------------------

class FlickerTest : public RecordingEffectsTest {
 protected:
  FlickerTest() {
    SetParameter(effect, "textureA", std::string("ta"));
    SetParameter(effect, "textureB", std::string("tb"));
    SetParameter(effect, "textureC", std::string("tc"));
  }

  // One frame at demo time t.
  void FrameAt(double t) {
    // The effect takes its clock from the player. The log is cleared so that the draws found
    // afterwards belong to this frame alone.
    player.time = t;
    device.ClearLog();
    effect.Render(123.0);  // the local time is not used
  }

  // Each test gets a new fixture and with it a new effect, so the choice starts at -1 and no
  // earlier change carries over.
  CEffectFlicker effect;
};

TEST_F(FlickerTest, BeforeTheFirstChangeTheEmptyRectangleIsDrawn) {
  FrameAt(0.05);
  EXPECT_EQ(effect.choice, -1);
  const auto draws = ScreenDraws();
  ASSERT_EQ(draws.size(), 1u);
  ExpectRectNear(DrawnRect(draws[0]), {0.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(draws[0].draw.zEnable);
  EXPECT_TRUE(device.CurrentDrawState().zEnable);
}

TEST_F(FlickerTest, ChangesAfterTheChangeTimeWithinTheBoundsAndAlternates) {
  FrameAt(0.11);
  ASSERT_NE(effect.choice, -1);
  EXPECT_FLOAT_EQ(effect.lastChange, 0.11f);
  std::string previous = effect.textureName;
  // The steps of 0.11 are longer than the change time of 0.1, so each frame brings exactly one
  // change.
  for (double t = 0.22; t < 1.5; t += 0.11) {
    FrameAt(t);
    const CRect r = effect.rect;
    // An edge is drawn between its two bounds, the lower one included and the upper one not,
    // because the random fraction is at most 0.9999. The left edge lies between -0.1 and 0.1, the
    // right one between 0.9 and 1.1.
    EXPECT_GE(r.left, -0.1f);
    EXPECT_LT(r.left, 0.1f);
    EXPECT_GE(r.right, 0.9f);
    EXPECT_LT(r.right, 1.1f);
    EXPECT_GE(r.top, -0.1f);
    EXPECT_LT(r.top, 0.1f);
    EXPECT_GE(r.bottom, 0.9f);
    EXPECT_LT(r.bottom, 1.1f);
    ExpectRectNear(DrawnRect(ScreenDraws().at(0)), r);
    // From the second change on the two textures alternate.
    EXPECT_NE(effect.textureName, previous) << t;
    EXPECT_TRUE(effect.textureName == "ta" || effect.textureName == "tb");
    previous = effect.textureName;
  }
}

TEST_F(FlickerTest, NoChangeWithinTheChangeTime) {
  FrameAt(0.2);
  const CRect first = effect.rect;
  const int choice = effect.choice;
  // Only 0.09 has passed since the change at 0.2, less than the change time of 0.1.
  FrameAt(0.29);
  EXPECT_EQ(effect.rect, first);
  EXPECT_EQ(effect.choice, choice);
  EXPECT_FLOAT_EQ(effect.lastChange, 0.2f);
}

TEST_F(FlickerTest, ChangesAtOnceWhenTheClockGoesBack) {
  FrameAt(5.0);
  const CRect before = effect.rect;
  // The clock goes back by only 0.01 and that is enough. The maze's clock, by contrast, ignores a
  // small step back.
  FrameAt(4.99);
  EXPECT_FLOAT_EQ(effect.lastChange, 4.99f);
  EXPECT_NE(effect.rect, before);
}

TEST_F(FlickerTest, OneTextureOrLessAlwaysShowsTheFirst) {
  for (int textures : {1, 0, -3}) {
    SetParameter(effect, "textures", textures);
    for (double t = 1.0; t < 2.0; t += 0.2) {
      // The offset gives times from 11, then from 1, then from -29. Each round thus begins with
      // the clock going back, which forces a change under the new texture count at once.
      FrameAt(t + textures * 10.0);
      EXPECT_EQ(effect.textureName, "ta");
      // The choice may repeat here: with a single texture, drawing until it differs would never
      // end.
      EXPECT_EQ(effect.choice, 0);
    }
  }
}

// The texture choice of each change, replayed from a fresh generator: the
// four edges take one draw each, then k = rand() % n is drawn until it
// differs from the choice before (once when n <= 1: k = 0, no draw).
struct FlickerChoiceCase {
  int textures;
};

class FlickerChoiceTest : public FlickerTest,
                          public ::testing::WithParamInterface<FlickerChoiceCase> {};

TEST_P(FlickerChoiceTest, EachChangeDrawsAnotherChoiceAfterTheEdges) {
  const int n = GetParam().textures;
  SetParameter(effect, "textures", n);
  SetParameter(effect, "textureD", std::string("td"));
  const std::string names[] = {"ta", "tb", "tc", "td"};
  uint32_t state = 1;
  auto next = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  int choice = -1;
  std::string name;  // a choice past the fourth texture keeps the name
  for (int change = 0; change < 12; ++change) {
    // The values aren't needed, but the four draws must be consumed to stay level with the
    // effect's generator.
    for (int edge = 0; edge < 4; ++edge) next();
    int k = 0;
    if (n > 1) {
      do {
        // Rejected repeats use up draws as well. With n = 3 the first choice is 19169 % 3 = 2; the
        // second change draws 24464, 5705 and 28145, which all give 2, and settles on 23281 with
        // 1.
        k = next() % n;
      } while (k == choice);
    }
    if (k < 4) name = names[k];
    choice = k;

    // Frames are 0.2 apart, longer than the change time, so one frame matches one round of the
    // replay.
    FrameAt(1.0 + change * 0.2);
    ASSERT_EQ(effect.choice, choice) << "change " << change;
    ASSERT_EQ(effect.textureName, name) << "change " << change;
  }
  // No draw more or less than the replay.
  EXPECT_EQ(Orka::Patterns::Rand(), next());
}

// Two textures must alternate, six lead to choices past the fourth name, and one covers the path
// without a draw.
INSTANTIATE_TEST_SUITE_P(Counts, FlickerChoiceTest,
                         ::testing::Values(FlickerChoiceCase{2}, FlickerChoiceCase{3},
                                           FlickerChoiceCase{4}, FlickerChoiceCase{6},
                                           FlickerChoiceCase{1}));

TEST_F(FlickerTest, BindsTheTextureOfTheCurrentChoice) {
  const Platform::Texture* textures[] = {AddTextureObject("ta"), AddTextureObject("tb")};
  for (double t = 1.0; t < 2.0; t += 0.2) {
    FrameAt(t);
    // Asserted because the choice is used as an index below, and it is -1 before the first change.
    ASSERT_TRUE(effect.choice == 0 || effect.choice == 1);
    const auto draws = ScreenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].draw.texture0, textures[effect.choice]) << t;
  }
}

TEST_F(FlickerTest, AChangeDrawsTheEdgesBottomRightTopLeft) {
  // Bounds of their own per edge show which draw of the generator went to
  // which edge: each edge is lo + (rand() % 10000) * 0.0001 here.
  SetParameter(effect, "ya2", 10.0f);
  // Each pair of bounds is 1 apart and the pairs are 10 apart, so the whole part of a result names
  // the bounds and the fraction names the draw.
  SetParameter(effect, "yb2", 11.0f);
  SetParameter(effect, "xa2", 20.0f);
  SetParameter(effect, "xb2", 21.0f);
  SetParameter(effect, "ya1", 30.0f);
  SetParameter(effect, "yb1", 31.0f);
  SetParameter(effect, "xa1", 40.0f);
  SetParameter(effect, "xb1", 41.0f);
  uint32_t state = 1;
  float fraction[4];
  for (float& f : fraction) {
    state = state * 214013u + 2531011u;
    // The first four draws give the fractions 0.0041, 0.8467, 0.6334 and 0.65, far enough apart to
    // be told from each other within the tolerance below.
    f = static_cast<float>(((state >> 16) & 0x7FFF) % 10000) * 0.0001f;
  }
  FrameAt(1.0);
  // Drawn as bottom 10.x, right 20.x, top 30.x, left 40.x; then left and
  // right, and top and bottom, are exchanged.
  EXPECT_NEAR(effect.rect.top, 10.0f + fraction[0], 1e-3f);
  // The right edge came out at 20.8467 and the left one at 40.65. After the exchange left is the
  // smaller of the two, as top is on the other axis.
  EXPECT_NEAR(effect.rect.left, 20.0f + fraction[1], 1e-3f);
  EXPECT_NEAR(effect.rect.bottom, 30.0f + fraction[2], 1e-3f);
  EXPECT_NEAR(effect.rect.right, 40.0f + fraction[3], 1e-3f);
}

}  // namespace
}  // namespace Mosa::Testing
