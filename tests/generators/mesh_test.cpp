// Mesh objects and mesh modifiers: the deforming modifiers' edge cases, the
// once-per-frame evaluation, drawing, and the scene source with its cache.
//
// [SECTION] Twist
// [SECTION] Wave and its second registration
// [SECTION] Deform and the range generator
// [SECTION] Mesh objects: once per frame, drawing
// [SECTION] The scene source
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "generators/mesh_modifier_deform.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "platform/file_watch.h"
#include "platform/files/recording_file_watch.h"
#include "generators/mesh_modifier_twist.h"
#include "generators/mesh_modifier_wave.h"
#include "generators/mosa_mesh.h"
#include "generators/range_generator.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "tests/generators/generators_fixture.h"
#include "tests/support/held_fifo.h"

namespace generators_test {
namespace {

using Mosa::CMosaMesh;
using Orka::Zef::CMeshGeometry;

// Runs modifiers on small hand-made geometries and compares the vertices read back with values
// worked out by hand or with a mirrored random generator. Modifiers take their settings by
// parameter name and their time from the fixture's player, and hand back a geometry: their own
// output, or the shared empty mesh. The mesh object tests chain modifiers and count source runs
// and recorded draw calls to see when a stack is evaluated. The scene source tests write a scene
// file, then change names, files and disk contents and check the output together with the debug
// lines.
void SetFloat(Mosa::CModifier& modifier, const std::string& name, float value) {
  // A misspelt name makes SetValue return false. The assertion ends this helper but not the
  // calling test, which goes on with the default value and a failure on record.
  ASSERT_TRUE(modifier.Orka::Patterns::CParametrizableAgregation<float>::SetValue(name, value))
      << name;
}
void SetInt(Mosa::CModifier& modifier, const std::string& name, int value) {
  ASSERT_TRUE(modifier.Orka::Patterns::CParametrizableAgregation<int>::SetValue(name, value))
      << name;
}
void SetString(Mosa::CModifier& modifier, const std::string& name, const std::string& value) {
  ASSERT_TRUE(
      modifier.Orka::Patterns::CParametrizableAgregation<std::string>::SetValue(name, value))
      << name;
}

// The normal points along +z unless given, and the texture coordinates are the same for all
// vertices made here, so a modifier that disturbs them is noticed by ExpectNear.
SceneVertex Vertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1) {
  return SceneVertex{x, y, z, nx, ny, nz, 0.25f, 0.75f};
}

// Positions and normals may differ by the tolerance, and a tolerance of 0 asks for equal values.
// Texture coordinates are compared exactly, as no modifier tested here is expected to change them.
void ExpectNear(const SceneVertex& actual, const SceneVertex& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.nx, expected.nx, tolerance);
  EXPECT_NEAR(actual.ny, expected.ny, tolerance);
  EXPECT_NEAR(actual.nz, expected.nz, tolerance);
  EXPECT_EQ(actual.u, expected.u);
  EXPECT_EQ(actual.v, expected.v);
}

// Byte-wise equality of two vertex lists.
bool SameVertices(const std::vector<SceneVertex>& a, const std::vector<SceneVertex>& b) {
  // The sizes are compared first so that memcmp stays within both lists. Empty lists skip it
  // because data() may then be null.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SceneVertex)) == 0);
}

// Gives the modifier tests a shared input of three vertices and a two-matrix track. The first
// vertex has x + y + z = 6, which the wave test uses, and the second has z = 0, the value the
// twist lifts. Being a member of the derived class, the input is destroyed before the fixture's
// device.
class MeshModifierTest : public GeneratorsTest {
 protected:
  MeshModifierTest() {
    Fill(input, {Vertex(1, 2, 3, 1, 0, 0), Vertex(-1, 0.5f, 0), Vertex(0, 0, 2, 0, 1, 0)},
         {Translation(1, 0, 0), Translation(2, 0, 0)});
  }
  CMeshGeometry input;
};

//-----------------------------------------------------------------------------
// [SECTION] Twist
//-----------------------------------------------------------------------------

struct TwistCase {
  // One row of the twist table: the parameters, the demo time, and one vertex before and after.
  // Size and speed come last with defaults so that most rows can leave them out. PrintTo makes the
  // test framework show the row's name instead of its raw bytes.
  const char* name;
  float anglespeed, multiplier, time;
  SceneVertex in, out;
  float size = 1.0f, speed = 1.0f;
  friend void PrintTo(const TwistCase& c, std::ostream* os) { *os << c.name; }
};

class TwistTest : public MeshModifierTest, public ::testing::WithParamInterface<TwistCase> {};

TEST_P(TwistTest, PositionsAndNormalsTurnByTheirOwnFormulas) {
  const TwistCase& c = GetParam();
  Mosa::CMeshModifierTwist twist;
  // The offset parameter is not set, so it keeps its default of 0.5. That is why the wave in the
  // table below starts from z minus half the size.
  SetFloat(twist, "anglespeed", c.anglespeed);
  SetFloat(twist, "multiplier", c.multiplier);
  SetFloat(twist, "size", c.size);
  SetFloat(twist, "speed", c.speed);
  player.time = c.time;
  CMeshGeometry one;
  Fill(one, {c.in});
  CMeshGeometry* result = twist.Apply(&one);
  // The result must be the modifier's own geometry, never the input passed through.
  ASSERT_EQ(result, &twist.output);
  const std::vector<SceneVertex> out = VerticesOf(*result);
  ASSERT_EQ(out.size(), 1u);
  ExpectNear(out[0], c.out);
}

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// With s and c the sine and cosine of theta, the rows expect the position (x s + y c, y s - x c)
// and the normal (nx c - ny s, nx s + ny c). In WaveOverSize s is about 0.807 and c about -0.5906,
// so x becomes 1 * 0.807 - 2 * 0.5906 = -0.374. The position therefore lags the normal by a
// quarter turn, and a row that checked one of them alone would miss a mix-up of the two formulas.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwistTest,
    ::testing::Values(
        // z at half the size and time 0: no turn, theta 0. The position
        // still maps (x, y) to (y, -x) while the normal stays.
        TwistCase{"AngleZero", 1.0f, 2.0f, 0.0f, {1, 0, 0.5f, 1, 0, 0, 0.25f, 0.75f},
                  {0, -1, 0.5f, 1, 0, 0, 0.25f, 0.75f}},
        // A steady quarter turn after one second: the position keeps its
        // place, the normal turns by +90 degrees.
        TwistCase{"QuarterTurn", kHalfPi, 0.0f, 1.0f, {1, 2, 3, 1, 0, 0, 0.25f, 0.75f},
                  {1, 2, 3, 0, 1, 0, 0.25f, 0.75f}},
        // Size 2, speed 0.5 at 0.7 s: theta = sin(((3 - 1) / 2 + 0.7) * 0.5)
        // * 2 + 0.7 = 2.20256.
        TwistCase{"WaveOverSize", 1.0f, 2.0f, 0.7f, {1, 2, 3, 0.6f, 0.8f, 0, 0.25f, 0.75f},
                  {-0.374152f, 2.204543f, 3, -0.999931f, 0.011736f, 0, 0.25f, 0.75f}, 2.0f, 0.5f},
        // The same at z 0, which is lifted to 0.00001 before it enters the
        // wave: theta = 0.89967.
        TwistCase{"WaveAtZeroZ", 1.0f, 2.0f, 0.7f, {1, 2, 0, 0.6f, 0.8f, 0, 0.25f, 0.75f},
                  {2.026857f, 0.944379f, 0.00001f, -0.253378f, 0.967367f, 0, 0.25f, 0.75f}, 2.0f,
                  0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshModifierTest, TwistLiftsAZeroZAndLeavesOthersAlone) {
  Mosa::CMeshModifierTwist twist;
  player.time = 0.3;
  const std::vector<SceneVertex> out = VerticesOf(*twist.Apply(&input));
  ASSERT_EQ(out.size(), 3u);
  // The second input vertex has z = 0 and comes out with exactly the lifted value, while the
  // others keep their z to the last bit. The track has to be carried over too, since drawing takes
  // its matrices from the output.
  EXPECT_EQ(out[1].z, 0.00001f);
  EXPECT_EQ(out[0].z, 3.0f);
  EXPECT_EQ(out[2].z, 2.0f);
  EXPECT_EQ(twist.output.Track(), input.Track());
}

TEST_F(MeshModifierTest, TwistOfSizeZeroKeepsItsOutputAndDoesNotReadItsInput) {
  Mosa::CMeshModifierTwist twist;
  SetFloat(twist, "size", 0.0f);
  // Counted after the fixture has filled the input, because filling locks a vertex buffer as well.
  // The size divides in the theta formula, so at 0 the modifier must return before it touches any
  // vertex.
  const size_t locksBefore = device.CountOf(Platform::CallKind::kVertexBufferLock);
  EXPECT_EQ(twist.Apply(&input), &twist.output);
  EXPECT_EQ(twist.output.GetVertexCount(), 0u);
  EXPECT_EQ(device.CountOf(Platform::CallKind::kVertexBufferLock), locksBefore);

  // With a size, then size 0 again: the earlier output stays.
  SetFloat(twist, "size", 1.0f);
  // A copy of the vertices, taken before the size goes back to 0, so that later changes to the
  // output can't alter what it is compared with.
  const std::vector<SceneVertex> twisted = VerticesOf(*twist.Apply(&input));
  SetFloat(twist, "size", 0.0f);
  // Moving the time shows that the output is kept rather than worked out again: at a usable size,
  // 5 seconds would give another angle and so another x.
  player.time = 5.0;
  EXPECT_EQ(VerticesOf(*twist.Apply(&input)).size(), twisted.size());
  EXPECT_EQ(VerticesOf(twist.output)[0].x, twisted[0].x);
}

//-----------------------------------------------------------------------------
// [SECTION] Wave and its second registration
//-----------------------------------------------------------------------------

struct WaveCase {
  // One row of the wave table. Mode 1 moves the vertex along its normal and mode 0 along a
  // direction that turns with the angle; deform is the amplitude. The fields with defaults come
  // last so that the simple rows can omit them.
  const char* name;
  int mode;
  float deform, offset;
  SceneVertex in, out;
  float meshAffect = 1.0f, speed = 1.0f;
  double time = 0.0;
  friend void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }
};

class WaveTest : public MeshModifierTest, public ::testing::WithParamInterface<WaveCase> {
 protected:
  // A template so that both registered wave classes go through the same rows and must agree on
  // each result.
  template <class Wave>
  void Check() {
    const WaveCase& c = GetParam();
    Wave wave;
    SetInt(wave, "mode", c.mode);
    SetFloat(wave, "deform", c.deform);
    SetFloat(wave, "offset", c.offset);
    SetFloat(wave, "MeshAffect", c.meshAffect);
    SetFloat(wave, "speed", c.speed);
    player.time = c.time;
    CMeshGeometry one;
    Fill(one, {c.in});
    const std::vector<SceneVertex> out = VerticesOf(*wave.Apply(&one));
    ASSERT_EQ(out.size(), 1u);
    ExpectNear(out[0], c.out);
  }
};

TEST_P(WaveTest, Wave) { Check<Mosa::CMeshModifierWave>(); }
TEST_P(WaveTest, MarchinCubes) { Check<Mosa::CMeshModifierMarchinCubes>(); }

// The angle is a = ((x + y + z) * MeshAffect + time) * speed + offset. Mode 0 adds deform * (sin
// a, cos a, 0), and mode 1 adds deform * cos a times the normal. For a = 6.6 and deform 1.5, sin a
// is about 0.3115 and cos a about 0.9502: PlaneModeScaled moves x by 0.467 and y by 1.425, while
// NormalModeScaled moves y by 1.425 * 0.6 = 0.855 and z by 1.425 * 0.8 = 1.140. PlaneMode picks a
// vertex whose coordinates sum to 0, which leaves the offset alone as the angle.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveTest,
    ::testing::Values(
        // Along the normal with no amplitude: the input positions exactly.
        WaveCase{"NormalModeNoDeform", 1, 0.0f, 0.0f, {0.3f, -2, 7, 0, 0, 1, 0.25f, 0.75f},
                 {0.3f, -2, 7, 0, 0, 1, 0.25f, 0.75f}},
        // a = 0 at the origin: cos 1 along the normal.
        WaveCase{"NormalMode", 1, 2.0f, 0.0f, {0, 0, 0, 0, 0.6f, 0.8f, 0.25f, 0.75f},
                 {0, 1.2f, 1.6f, 0, 0.6f, 0.8f, 0.25f, 0.75f}},
        // Fixed direction (sin a, cos a, 0) with a = pi/2: along x.
        WaveCase{"PlaneMode", 0, 2.0f, kHalfPi, {1, -1, 0, 0, 0, 1, 0.25f, 0.75f},
                 {3, -1, 0, 0, 0, 1, 0.25f, 0.75f}},
        // MeshAffect 2, speed 0.5 at 0.7 s: a = ((1 + 2 + 3) * 2 + 0.7) * 0.5
        // + 0.25 = 6.6.
        WaveCase{"PlaneModeScaled", 0, 1.5f, 0.25f, {1, 2, 3, 0, 0, 1, 0.25f, 0.75f},
                 {1.467312f, 3.425349f, 3, 0, 0, 1, 0.25f, 0.75f}, 2.0f, 0.5f, 0.7},
        WaveCase{"NormalModeScaled", 1, 1.5f, 0.25f, {1, 2, 3, 0, 0.6f, 0.8f, 0.25f, 0.75f},
                 {1, 2.855209f, 4.140279f, 0, 0.6f, 0.8f, 0.25f, 0.75f}, 2.0f, 0.5f, 0.7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshModifierTest, WaveFollowsTheDemoTime) {
  Mosa::CMeshModifierWave wave;
  player.time = 0.0;
  const float atZero = VerticesOf(*wave.Apply(&input))[0].x;
  player.time = 1.0;
  // The second run starts from the untouched input again. If it built on the first output, the x
  // value would carry the sine of both times.
  const float atOne = VerticesOf(*wave.Apply(&input))[0].x;
  // a = (6 + t) at the first vertex; the x offset is sin a.
  EXPECT_NEAR(atZero, 1 + std::sin(6.0f), 1e-5f);
  // With the default speed and amplitude of 1, x goes from about 0.721 at time 0 to about 1.657 at
  // time 1.
  EXPECT_NEAR(atOne, 1 + std::sin(7.0f), 1e-5f);
}

// Twist and wave compute their angles once per height or per x + y + z of
// a mesh: a mesh that repeats those values, and has more distinct ones than
// the memo holds (so entries collide), still gets every vertex of the
// one-vertex formulas bit for bit, at one time and then at another.
TEST_F(MeshModifierTest, RepeatedHeightsAndSumsGiveEveryVertexItsOwnFormula) {
  std::vector<SceneVertex> vertices;
  for (int i = 0; i < 6000; ++i) {
    const float z = i % 3 == 0 ? static_cast<float>(i % 7) * 0.5f : static_cast<float>(i) * 0.001f;
    vertices.push_back(Vertex(static_cast<float>(i % 5) - 2.0f, static_cast<float>(i % 11) * 0.25f,
                              z, 0.6f, 0.8f, 0.0f));
  }
  vertices.push_back(Vertex(1, 2, 0.0f, 0, 1, 0));   // lifted to 0.00001 by the twist
  vertices.push_back(Vertex(1, 2, -0.0f, 0, 1, 0));  // and so is minus zero
  CMeshGeometry many;
  Fill(many, vertices);

  Mosa::CMeshModifierTwist twist;
  SetFloat(twist, "size", 2.0f);
  SetFloat(twist, "speed", 0.5f);
  const Mosa::CMeshModifierTwist::Settings settings{1.0f, 0.5f, 2.0f, 2.0f};
  Mosa::CMeshModifierWave planeWave;
  Mosa::CMeshModifierMarchinCubes normalWave;
  SetFloat(planeWave, "MeshAffect", 2.0f);
  SetFloat(planeWave, "speed", 0.5f);
  SetInt(normalWave, "mode", 1);
  SetFloat(normalWave, "deform", 1.5f);
  const Mosa::CWaveSettings plane = Mosa::ReadWaveSettings(planeWave);
  const Mosa::CWaveSettings normal = Mosa::ReadWaveSettings(normalWave);
  for (const double time : {0.7, 3.25}) {
    player.time = time;
    const float t = static_cast<float>(time);
    std::vector<SceneVertex> twisted, planeWaved, normalWaved;
    for (const SceneVertex& v : vertices) {
      twisted.push_back(Mosa::CMeshModifierTwist::TwistVertex(v, settings, t));
      planeWaved.push_back(Mosa::WaveVertex(v, plane, t));
      normalWaved.push_back(Mosa::WaveVertex(v, normal, t));
    }
    EXPECT_TRUE(SameVertices(VerticesOf(*twist.Apply(&many)), twisted)) << time;
    EXPECT_TRUE(SameVertices(VerticesOf(*planeWave.Apply(&many)), planeWaved)) << time;
    EXPECT_TRUE(SameVertices(VerticesOf(*normalWave.Apply(&many)), normalWaved)) << time;
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Deform and the range generator
//-----------------------------------------------------------------------------

TEST_F(MeshModifierTest, DeformWithoutNoiseReturnsTheInput) {
  Mosa::CMeshModifierDeform deform;
  SetFloat(deform, "noise", 0.0f);
  const std::vector<SceneVertex> out = VerticesOf(*deform.Apply(&input));
  const std::vector<SceneVertex> in = VerticesOf(input);
  ASSERT_EQ(out.size(), in.size());
  // Tolerance 0, because a noise range of no width must add exactly nothing, not merely something
  // small.
  for (size_t i = 0; i < in.size(); ++i) ExpectNear(out[i], in[i], 0.0f);
}

TEST_F(MeshModifierTest, DeformOfNoiseTwoMovesInTenThousandStepsDrawnZYX) {
  Mosa::CMeshModifierDeform deform;
  SetFloat(deform, "noise", 2.0f);
  // Starts from the same state as the program's generator, which the fixture has just reset. The
  // two stay in step as long as the modifier takes three draws per vertex in the expected order
  // and nothing else draws in between.
  MirrorRandom mirror;
  const std::vector<SceneVertex> in = VerticesOf(input);
  const std::vector<SceneVertex> out = VerticesOf(*deform.Apply(&input));
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    // r1 moves z, r2 y, r3 x.
    const int r1 = mirror.Next() % 10000, r2 = mirror.Next() % 10000, r3 = mirror.Next() % 10000;
    const float moved[3] = {out[i].x - in[i].x, out[i].y - in[i].y, out[i].z - in[i].z};
    const int steps[3] = {r3, r2, r1};
    for (int axis = 0; axis < 3; ++axis) {
      // Noise 2 spans -1 to 1 in steps of 0.0002. The first draw is 41, so the first z moves by -1
      // + 41 * 0.0002 = -0.9918; the largest draw, 9999, gives 0.9998 and never reaches 1. The
      // small allowance at the lower end covers rounding when the input is subtracted.
      EXPECT_GE(moved[axis], -1.0f - 1e-6f);
      EXPECT_LT(moved[axis], 1.0f);
      EXPECT_NEAR(moved[axis], -1.0f + steps[axis] * 0.0002f, 1e-5f);
    }
    // Noise moves positions; normals and texture coordinates are passed on unchanged.
    EXPECT_EQ(out[i].nx, in[i].nx);
    EXPECT_EQ(out[i].u, in[i].u);
  }
}

TEST_F(GeneratorsTest, RangeGeneratorOrdersItsBoundsAndStepsByTenThousandths) {
  struct Case {
    float p, q;
  };
  // Bounds in order, bounds swapped, a range of no width, and a wide one whose step is 0.01.
  for (const Case& c : {Case{-1, 1}, Case{1, -1}, Case{3, 3}, Case{0, 100}}) {
    MirrorRandom mirror;
    // Both generators start over for each pair of bounds. The first draw is 41, which gives
    // -0.9918 for the bounds -1 and 1 in either order, and 0.41 for 0 and 100.
    Orka::Patterns::ResetRandom();
    for (int i = 0; i < 100; ++i) {
      const float lo = std::min(c.p, c.q), hi = std::max(c.p, c.q);
      const float expected = lo + (mirror.Next() % 10000) * (hi - lo) * 0.0001f;
      const float value = Mosa::RandomRange(c.p, c.q);
      EXPECT_NEAR(value, expected, 1e-4f);
      EXPECT_GE(value, lo);
      // The upper bound is excluded, but with equal bounds the one possible value is that bound,
      // so the strict comparison would fail there.
      if (lo < hi) {
        EXPECT_LT(value, hi);
      }
    }
  }
}

TEST_F(MeshModifierTest, DeformingModifiersOnTheEmptyMeshGiveAnEmptyOutput) {
  Mosa::CMeshModifierDeform deform;
  Mosa::CMeshModifierTwist twist;
  Mosa::CMeshModifierWave wave;
  for (Mosa::IMeshModifier* modifier :
       std::vector<Mosa::IMeshModifier*>{&deform, &twist, &wave}) {
    // Without this first run the output would be empty anyway, and the test could not tell a
    // cleared output from one that was never filled.
    modifier->Apply(&input);  // not empty before
    // The modifier hands back its own emptied output and not the shared empty mesh.
    // CMosaMesh::Draw treats the two differently, as the mesh object tests below show.
    EXPECT_EQ(modifier->Apply(Mosa::GetEmptyMesh()), &modifier->output)
        << modifier->GetClassName();
    EXPECT_EQ(modifier->output.GetVertexCount(), 0u) << modifier->GetClassName();
    EXPECT_EQ(modifier->output.GetVertexBuffer(), nullptr);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Mesh objects: once per frame, drawing
//-----------------------------------------------------------------------------

// A source step with fixed vertices that counts its runs.
class CountingSource : public Mosa::CMeshModifier<CountingSource> {
 public:
  static constexpr const char* kClassName = "Test::CountingSource";
  // Ignores its input and never changes its output, so any difference between two drawings must
  // come from a later modifier in the stack. The flag switches it to the shared empty mesh, as a
  // source that found no model would do.
  CMeshGeometry* Apply(const CMeshGeometry*) override {
    ++runs;
    return givesEmptyMesh ? Mosa::GetEmptyMesh() : &output;
  }
  int runs = 0;
  bool givesEmptyMesh = false;
};

// A mesh whose stack starts with the counting source. The source's output is filled here, before
// any run, with one triangle. The mesh owns the source; the plain pointer is kept to read the run
// count and set the flag, and is valid as long as the mesh lives.
class MeshObjectTest : public GeneratorsTest {
 protected:
  MeshObjectTest() {
    source = new CountingSource;
    Fill(source->output, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)});
    mesh.AddModifier(source);
  }

  std::vector<Platform::RecordedCall> Draws() const {
    return device.CallsOf(Platform::CallKind::kDrawPrimitive);
  }

  CMosaMesh mesh;
  CountingSource* source;  // owned by mesh
};

TEST_F(MeshObjectTest, TwoDrawersInOneFrameSeeTheSameDeformAndTheNextFrameANewOne) {
  mesh.AddModifier(new Mosa::CMeshModifierDeform);
  // No Evaluate call is needed first: a mesh that has not been evaluated yet is evaluated by its
  // first Draw.
  mesh.Draw(0.0, true);
  mesh.Draw(0.0, true);
  ASSERT_EQ(Draws().size(), 2u);
  // The deform step takes new random numbers at each run, so equal vertices mean that the second
  // Draw reused the first result.
  EXPECT_TRUE(SameVertices(Draws()[0].SceneVertices(), Draws()[1].SceneVertices()));
  EXPECT_EQ(source->runs, 1);

  // Marks the start of a new frame. Without it Draw would go on showing the earlier result; with
  // it the whole stack runs once more, source included, and the generator has moved on, so the
  // vertices differ.
  mesh.ResetModifiers();
  mesh.Draw(0.0, true);
  ASSERT_EQ(Draws().size(), 3u);
  EXPECT_FALSE(SameVertices(Draws()[2].SceneVertices(), Draws()[0].SceneVertices()));
  EXPECT_EQ(source->runs, 2);
  EXPECT_EQ(Draws()[2].SceneVertices().size(), 3u);
}

TEST_F(MeshObjectTest, AMeshEndingWithTheEmptyMeshIsNotDrawnUntilEvaluatedAgain) {
  source->givesEmptyMesh = true;
  mesh.Evaluate();
  EXPECT_EQ(mesh.current, Mosa::GetEmptyMesh());
  EXPECT_FALSE(mesh.HasGeometry());
  // The reset alone does not revive the mesh. Once the result is the shared empty mesh, Draw
  // returns without running the stack, so a source that may deliver again later depends on someone
  // calling Evaluate.
  mesh.ResetModifiers();
  mesh.Draw(0.0, false);
  EXPECT_EQ(source->runs, 1);  // not evaluated by Draw
  EXPECT_TRUE(Draws().empty());

  // Only an explicit evaluation runs it again.
  source->givesEmptyMesh = false;
  mesh.Evaluate();
  EXPECT_EQ(source->runs, 2);
  mesh.Draw(0.0, false);
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(MeshObjectTest, AStackEndingInADeformingStepIsEvaluatedAtEveryDraw) {
  source->givesEmptyMesh = true;
  mesh.AddModifier(new Mosa::CMeshModifierTwist);
  mesh.Evaluate();
  // The check in Draw is for the shared empty mesh itself and not for a vertex count of 0, so this
  // mesh does not count as finished.
  EXPECT_NE(mesh.current, Mosa::GetEmptyMesh());  // the twist's own empty output
  for (int frame = 0; frame < 3; ++frame) {
    mesh.ResetModifiers();
    mesh.Draw(0.0, false);
  }
  // One run from Evaluate and one from each of the three frames.
  EXPECT_EQ(source->runs, 4);
  EXPECT_TRUE(Draws().empty());  // nothing to draw, but no harm
}

TEST_F(GeneratorsTest, AnEmptyStackEvaluatesToTheEmptyMeshAndDrawsNothing) {
  CMosaMesh mesh;
  // Null means not evaluated yet, which is a different state from the empty mesh that an
  // evaluation of no modifiers leaves behind.
  EXPECT_EQ(mesh.current, nullptr);
  mesh.Evaluate();
  EXPECT_EQ(mesh.current, Mosa::GetEmptyMesh());
  mesh.Draw(1.0, false);
  EXPECT_EQ(device.CountOf(Platform::CallKind::kDrawPrimitive), 0u);
  EXPECT_EQ(Mosa::GetEmptyMesh()->GetVertexCount(), 0u);
}

TEST_F(GeneratorsTest, MeshMapLookupAndADestroyedMeshLeavesTheMap) {
  auto mesh = std::make_unique<CMosaMesh>();
  mesh->name = "ring";
  // The map holds a plain pointer and does not own the mesh. The entry must go when the mesh is
  // destroyed, or FindMesh would hand out a dangling pointer. Names are matched with case, so
  // "Ring" finds nothing.
  Mosa::GetMeshMap().emplace("ring", mesh.get());
  EXPECT_EQ(Mosa::FindMesh("ring"), mesh.get());
  EXPECT_EQ(Mosa::FindMesh("Ring"), nullptr);
  mesh.reset();
  EXPECT_EQ(Mosa::FindMesh("ring"), nullptr);
}

//-----------------------------------------------------------------------------
// [SECTION] The scene source
//-----------------------------------------------------------------------------

class SceneSourceTest : public GeneratorsTest {
 protected:
  // Writes the scene and names it to the source but applies nothing, so each test starts with an
  // empty output, an empty cache and no debug lines.
  SceneSourceTest() : scenePath(PathOf("test.ksc")) {
    WriteScene(scenePath);
    SetString(source, "filename", scenePath);
    SetString(source, "object", "Box");
  }

  // A scene of two models: "Box" (3 vertices at x = shift + 0, 1, 2, a
  // track of 40 frames) and "Cone" (6 vertices, no track).
  static void WriteScene(const std::string& path, float shift = 0.0f) {
    Orka::Objects::CScene scene;
    Orka::Objects::CModel box;
    *box.name = "Box";
    *box.texture = "box.png";
    // Matrix i moves by i along x, so a matrix seen later tells its own index.
    for (int i = 0; i < 40; ++i) box.animation->push_back(Translation(float(i), 0, 0));
    for (int i = 0; i < 3; ++i)
      box.mesh->vertices->push_back(Orka::Objects::CVertice{
          shift + float(i), 1, 2, 0, 0, 1, 0.5f, float(i) / 4, {0xDEADBEEFu, 7}});
    box.mesh->faces->push_back(Orka::Objects::CFace{{0, 1, 2}});
    Orka::Objects::CModel cone;
    *cone.name = "Cone";
    // Six vertices against the three of the box, so a vertex count is enough to tell which model
    // was built.
    for (int i = 0; i < 6; ++i)
      cone.mesh->vertices->push_back(Orka::Objects::CVertice{0, float(i), 0, 1, 0, 0, 0, 0, {}});
    scene.models->push_back(box);
    scene.models->push_back(cone);
    // The stream closes when the function returns, so the file is complete on disk before a test
    // renames, copies or reads it.
    std::ofstream file(path, std::ios::binary);
    ASSERT_TRUE(Orka::WriteAttributedObject(file, scene));
  }

  std::string ReadingLine(const std::string& object, const std::string& file) const {
    return "Reading object '" + object + "' from file " + file + "\n";
  }

  // A reference to the recorded list itself, so that a test can clear it between cases.
  std::vector<std::string>& Debug() { return services.debugOutput.debug; }

  std::string scenePath;
  Mosa::CMeshModifierKSC2Mosa source;
};

TEST_F(SceneSourceTest, DefaultsAreQuartzAndCylinder) {
  Mosa::CMeshModifierKSC2Mosa fresh;
  // The cast picks the string set among the object's typed parameter sets, each of which has a
  // GetValue of its own.
  const auto& strings =
      static_cast<const Orka::Patterns::CParametrizableAgregation<std::string>&>(fresh);
  EXPECT_EQ(strings.GetValue("filename"), "quartz.ksc");
  EXPECT_EQ(strings.GetValue("object"), "Cylinder01");
}

TEST_F(SceneSourceTest, BuildsTheModelsVerticesAndTrackOnce) {
  CMeshGeometry* result = source.Apply(nullptr);
  ASSERT_EQ(result, &source.output);
  EXPECT_EQ(Debug(), std::vector<std::string>{ReadingLine("Box", scenePath)});
  const std::vector<SceneVertex> vertices = VerticesOf(*result);
  ASSERT_EQ(vertices.size(), 3u);
  ExpectNear(vertices[2], SceneVertex{2, 1, 2, 0, 0, 1, 0.5f, 0.5f}, 0.0f);
  ASSERT_EQ(result->Track().size(), 40u);
  EXPECT_EQ(result->Track()[35], Translation(35, 0, 0));

  // Same names: the same output, no file access and no line.
  const size_t locks = device.CountOf(Platform::CallKind::kVertexBufferLock);
  EXPECT_EQ(source.Apply(nullptr), result);
  EXPECT_EQ(Debug().size(), 1u);
  // Filling a geometry takes a lock, so an unchanged count means that no vertices were written.
  // The count was taken after VerticesOf, which locks too.
  EXPECT_EQ(device.CountOf(Platform::CallKind::kVertexBufferLock), locks);
}

TEST_F(SceneSourceTest, AMeshOfOneSourceDrawsWithItsTrack) {
  CMosaMesh mesh;
  mesh.AddModifier(new Mosa::CMeshModifierKSC2Mosa);
  SetString(*mesh.modifiers[0], "filename", scenePath);
  SetString(*mesh.modifiers[0], "object", "Box");
  mesh.Evaluate();
  // The track plays at 30 matrices a second and wraps round: 2.5 * 30 = 75, and 75 modulo 40 is
  // 35.
  mesh.Draw(2.5, false);  // frame 75 of a 40-frame track: matrix 35
  auto draws = device.CallsOf(Platform::CallKind::kDrawPrimitive);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].draw.world, Translation(35, 0, 0));
  EXPECT_EQ(draws[0].primitiveCount, 1u);
  EXPECT_EQ(draws[0].draw.cullMode, Platform::kCullNone);

  // With the flag set, Draw leaves the world matrix as the caller put it and ignores the track.
  engine.SetWorld(Translation(0, 9, 0));
  mesh.Draw(2.5, true);  // the caller's world matrix
  draws = device.CallsOf(Platform::CallKind::kDrawPrimitive);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].draw.world, Translation(0, 9, 0));
}

TEST_F(SceneSourceTest, AnObjectNotOnFileIsRememberedAndTheCachedSceneRebuildsIt) {
  source.Apply(nullptr);
  std::filesystem::remove(scenePath);  // from now on only the cache has it

  SetString(source, "object", "Nope");
  EXPECT_EQ(source.Apply(nullptr), Mosa::GetEmptyMesh());
  EXPECT_EQ(source.Apply(nullptr), Mosa::GetEmptyMesh());  // not the older output
  EXPECT_EQ(Debug(), (std::vector<std::string>{
                         ReadingLine("Box", scenePath), ReadingLine("Nope", scenePath),
                         "ERROR: object 'Nope' is not on file " + scenePath +
                             " (its models: Box, Cone)\n"}));

  SetString(source, "object", "Box");
  CMeshGeometry* box = source.Apply(nullptr);
  ASSERT_EQ(box, &source.output);
  EXPECT_EQ(box->GetVertexCount(), 3u);
  SetString(source, "object", "Cone");
  EXPECT_EQ(source.Apply(nullptr)->GetVertexCount(), 6u);
  EXPECT_TRUE(source.output.Track().empty());
  EXPECT_EQ(Debug().size(), 5u);
  EXPECT_EQ(Debug().back(), ReadingLine("Cone", scenePath));

  // Another source of the same file shares the cached scene.
  Mosa::CMeshModifierKSC2Mosa other;
  SetString(other, "filename", scenePath);
  SetString(other, "object", "Box");
  EXPECT_EQ(other.Apply(nullptr)->GetVertexCount(), 3u);
}

TEST_F(SceneSourceTest, AMissingFileKeepsThePreviousOutputAndIsNotCached) {
  const std::string missing = PathOf("missing.ksc");
  SetString(source, "filename", missing);
  // An unreadable file and an absent object end differently. Here the source returns its own
  // output, still empty at this point, whereas an object that is not in a readable scene gives the
  // shared empty mesh.
  EXPECT_EQ(source.Apply(nullptr), &source.output);
  EXPECT_EQ(source.output.GetVertexCount(), 0u);
  EXPECT_EQ(Debug(), (std::vector<std::string>{
                         ReadingLine("Box", missing),
                         "ERROR: scene file " + missing +
                             " cannot be opened: No such file or directory\n",
                         "ERROR Reading object 'Box' from file " + missing + "\n"}));

  // A good build, then the missing file again: the good output stays.
  SetString(source, "filename", scenePath);
  source.Apply(nullptr);
  SetString(source, "filename", missing);
  EXPECT_EQ(source.Apply(nullptr)->GetVertexCount(), 3u);

  // The failure was not cached: once the file exists it is read.
  std::filesystem::copy_file(scenePath, missing);
  SetString(source, "filename", scenePath);
  source.Apply(nullptr);
  // Asks for the cone because its six vertices can't be mistaken for a kept box of three: the
  // count proves that the copied file was read.
  SetString(source, "object", "Cone");
  SetString(source, "filename", missing);
  EXPECT_EQ(source.Apply(nullptr)->GetVertexCount(), 6u);
}

// A document may name anything as its scene file. Only regular files are
// read: a folder, a device or a FIFO is a file that cannot be opened (one
// error line, the output kept, nothing cached), never a reader that blocks
// or fills memory. The FIFO holds the whole scene, so a reader that reads
// it anyway would build the model.
TEST_F(SceneSourceTest, ANonRegularFileIsNotReadNorCached) {
  source.Apply(nullptr);  // the model from the regular file
  std::string bytes;
  {
    std::ifstream file(scenePath, std::ios::binary);
    std::ostringstream all;
    all << file.rdbuf();
    bytes = all.str();
  }
  Mosa::Testing::HeldFifo fifo(PathOf("pipe.ksc"));
  ASSERT_TRUE(fifo.IsOpen());
  ASSERT_TRUE(fifo.Write(bytes));
  const struct {
    std::string path;
    std::string what;
  } cases[] = {{folder.string(), "a folder"},
               {"/dev/null", "a character device"},
               {fifo.Path(), "a FIFO"}};
  for (const auto& [path, what] : cases) {
    SCOPED_TRACE(path);
    Debug().clear();
    // The box built above stays in the output. Asking for the cone makes a reader that goes ahead
    // anyway show itself by six vertices instead of three.
    SetString(source, "object", "Cone");
    SetString(source, "filename", path);
    EXPECT_EQ(source.Apply(nullptr), &source.output);
    EXPECT_EQ(source.output.GetVertexCount(), 3u);  // still the box
    EXPECT_EQ(Debug(), (std::vector<std::string>{
                           ReadingLine("Cone", path),
                           "ERROR: scene file " + path + " is not a regular file (" + what +
                               "); not read\n",
                           "ERROR Reading object 'Cone' from file " + path + "\n"}));
    // Asks the scene cache directly as well, so that a failed path can't have left an entry
    // behind.
    EXPECT_EQ(Mosa::FindOrReadScene(path), nullptr);
  }
}

TEST_F(SceneSourceTest, ATruncatedFileIsReportedAndDoesNotCrash) {
  std::string bytes;
  {
    std::ifstream file(scenePath, std::ios::binary);
    std::ostringstream all;
    all << file.rdbuf();
    bytes = all.str();
  }
  const std::string cut = PathOf("cut.ksc");
  {
    std::ofstream file(cut, std::ios::binary);
    // Half the bytes, rounded down, so the file opens as usual and the failure comes in the middle
    // of reading.
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  SetString(source, "filename", cut);
  CMeshGeometry* result = source.Apply(nullptr);
  EXPECT_NE(DebugText().find("ERROR: scene file " + cut), std::string::npos);
  // Whatever was read completely may be used; nothing half-read is.
  if (result != Mosa::GetEmptyMesh()) {
    // This source has built nothing before, so any vertices come from the cut file, and the box
    // has three at most.
    EXPECT_LE(result->GetVertexCount(), 3u);
  }
}

// The scene file changes on disk while the demo runs: saved by renaming
// over, cut short while being written in place, removed and written anew.
TEST_F(SceneSourceTest, AFileChangedOnDiskIsBuiltAgainAndAHalfWrittenOneKeepsTheLastModel) {
  const auto watch = Platform::CreateSystemFileWatch();
  ASSERT_NE(watch, nullptr);
  // The watch is in place before the first build and is declared ahead of the scope that refers to
  // it, so it outlives that scope.
  Platform::ScopedFileWatch scope(*watch);
  // Applies the source at each call and tells the version on disk by the first x: 0, 10 or 20, the
  // shift given to WriteScene. Anything but three vertices gives -1, which none of the versions
  // has.
  auto firstX = [&] {
    const std::vector<SceneVertex> vertices = VerticesOf(*source.Apply(nullptr));
    return vertices.size() == 3 ? vertices[0].x : -1.0f;
  };
  ASSERT_EQ(firstX(), 0.0f);

  WriteScene(scenePath + ".new", 10.0f);
  // The rename swaps in a finished file in one step, so no half-written state is ever visible
  // under the watched name.
  std::filesystem::rename(scenePath + ".new", scenePath);
  EXPECT_EQ(firstX(), 0.0f) << "read again only once the frame has taken the change";
  // Changes reach the sources through this call, which stands for the start of a frame. Until then
  // Apply keeps answering with the model it has, so a file can't change in the middle of a frame.
  Platform::TakeFileChanges();
  EXPECT_EQ(firstX(), 10.0f);

  std::string bytes;
  {
    std::ifstream file(scenePath, std::ios::binary);
    std::ostringstream all;
    all << file.rdbuf();
    bytes = all.str();
  }
  // The unnamed stream closes at the end of this statement, so the shortened file is on disk
  // before the changes are taken.
  std::ofstream(scenePath, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  Platform::TakeFileChanges();
  EXPECT_EQ(firstX(), 10.0f);
  EXPECT_NE(DebugText().find("ERROR: scene file " + scenePath +
                             " changed and does not read whole; the last one stays\n"),
            std::string::npos);

  std::filesystem::remove(scenePath);
  Platform::TakeFileChanges();
  // A removed file counts like an unreadable one: the last good model stays until a whole file is
  // back under the same name.
  EXPECT_EQ(firstX(), 10.0f);
  WriteScene(scenePath, 20.0f);
  Platform::TakeFileChanges();
  EXPECT_EQ(firstX(), 20.0f);
  // Unchanged since: the output is handed out without a build.
  const size_t lines = Debug().size();
  EXPECT_EQ(firstX(), 20.0f);
  // A new build would log a reading line, so an equal count shows that the last call did not
  // build.
  EXPECT_EQ(Debug().size(), lines);
}

// A model missing from its scene file leaves its mesh empty, and an empty
// mesh is not evaluated by its draws; once the file changes on disk, the
// next frame's draw builds the model the file holds now.
TEST_F(SceneSourceTest, AMeshOfAModelMissingFromItsFileIsDrawnOnceTheFileHasIt) {
  Platform::RecordingFileWatch watch;
  Platform::ScopedFileWatch scope(watch);
  CMosaMesh mesh;
  auto* sphere = new Mosa::CMeshModifierKSC2Mosa;
  mesh.AddModifier(sphere);
  SetString(*sphere, "filename", scenePath);
  SetString(*sphere, "object", "Sphere");
  mesh.Evaluate();  // as the load does
  ASSERT_FALSE(mesh.HasGeometry());
  const auto frame = [&] {
    mesh.ResetModifiers();
    mesh.Draw(0.0, true);
    return device.CountOf(Platform::CallKind::kDrawPrimitive);
  };
  EXPECT_EQ(frame(), 0u);

  // The file gets the model; an unchanged file is not looked at again.
  {
    Orka::Objects::CScene scene;
    Orka::Objects::CModel model;
    *model.name = "Sphere";
    for (int i = 0; i < 3; ++i)
      model.mesh->vertices->push_back(Orka::Objects::CVertice{float(i), 0, 0, 0, 0, 1, 0, 0, {}});
    scene.models->push_back(model);
    std::ofstream file(scenePath, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(Orka::WriteAttributedObject(file, scene));
  }
  EXPECT_EQ(frame(), 0u);
  const size_t lines = Debug().size();
  watch.Change(scenePath);
  Platform::TakeFileChanges();
  EXPECT_EQ(frame(), 1u);
  EXPECT_TRUE(mesh.HasGeometry());
  EXPECT_EQ(Debug().size(), lines + 1);
  EXPECT_EQ(Debug().back(), ReadingLine("Sphere", scenePath));
  EXPECT_EQ(frame(), 2u);
}

}  // namespace
}  // namespace generators_test
