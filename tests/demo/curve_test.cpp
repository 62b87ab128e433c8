// Curves: evaluation over time, the open cases (no keys, outside the keys,
// a zero-length span), the outputs at the demo time, and the curve map.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/demo_test_support.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// A parametrizable object keeps one set of parameters per type. The cast picks the float set, and
// is valid only for an object that has one.
float FloatOf(Orka::Patterns::CParametrizable& object, const std::string& name) {
  return static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(object).GetValue(name);
}

Vector3 VectorOf(Orka::Patterns::CParametrizable& object, const std::string& name) {
  return static_cast<Orka::Patterns::CParametrizableAgregation<Vector3>&>(object).GetValue(name);
}

// Compares each component within 1e-5. A NaN fails, since every comparison with it is false.
MATCHER_P3(IsVector, x, y, z, "") {
  return std::abs(arg.x - x) < 1e-5f && std::abs(arg.y - y) < 1e-5f && std::abs(arg.z - z) < 1e-5f;
}

// Keys (0,0,0), (1,1,0), (0,0,0) over 0..3 with scale 2.
class TriangleCurveTest : public DemoModelFixture {
 protected:
  TriangleCurveTest() {
    // Keys are stored from 0 to 1 and mapped on evaluation: x and z become (2v - 1) * scale, y
    // becomes (1 - 2v) * scale. With scale 2, (0,0,0) gives (-2, 2, -2) and (1,1,0) gives (2, -2,
    // -2).
    curve.keys = {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    curve.start = 0.0;
    curve.end = 3.0;
    curve.scale = 2.0f;
  }
  CCurve curve;
};

struct CurveCase {
  double t;
  float x, y, z;
};

TEST_F(TriangleCurveTest, KeysAreVisitedAtEvenStepsAndMappedToPlusMinusScale) {
  // A step is the span divided by the number of keys, 3 / 3 = 1, so key 1 is reached at t = 1 and
  // the last at t = 2, not at the end. At 1.75 the curve is three quarters from key 1 to key 2: x
  // = 0.25 maps to -1.
  const CurveCase cases[] = {
      {0.0, -2, 2, -2}, {0.5, 0, 0, -2}, {1.0, 2, -2, -2}, {1.5, 0, 0, -2},
      {1.75, -1, 1, -2}, {2.0, -2, 2, -2},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE("t = " + TimeText(c.t));
    EXPECT_THAT(curve.Evaluate(c.t), IsVector(c.x, c.y, c.z));
  }
}

TEST_F(TriangleCurveTest, OutsideTheKeysTheFirstOrLastKeyHolds) {
  // The last key differs from the first here, so the cases can tell which one is held. It is held
  // from 2.0 on, through the last step and past the end, while NaN yields the first key.
  curve.keys = {{0, 0, 0}, {1, 1, 0}, {0.5f, 0.25f, 0}};
  const CurveCase cases[] = {
      {-0.5, -2, 2, -2},  {-100.0, -2, 2, -2}, {2.0, 0, 1, -2},
      {2.5, 0, 1, -2},    {3.0, 0, 1, -2},     {1e300, 0, 1, -2},
      {std::numeric_limits<double>::quiet_NaN(), -2, 2, -2},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE("t = " + TimeText(c.t));
    EXPECT_THAT(curve.Evaluate(c.t), IsVector(c.x, c.y, c.z));
  }
}

TEST_F(TriangleCurveTest, AZeroLengthSpanHoldsTheFirstKey) {
  curve.keys = {{0.75f, 0.25f, 0}, {1, 1, 0}};
  // With start equal to end a step has no length, and dividing by it must be avoided even at t =
  // 5.0 itself. (0.75, 0.25, 0) maps to (1, 1, -2).
  curve.start = curve.end = 5.0;
  for (double t : {0.0, 5.0, 6.0}) {
    SCOPED_TRACE("t = " + TimeText(t));
    EXPECT_THAT(curve.Evaluate(t), IsVector(1.0f, 1.0f, -2.0f));
  }
}

TEST_F(TriangleCurveTest, StartAndEndChangesTakeEffectAtOnce) {
  curve.start = 10.0;
  curve.end = 13.0;
  // One second in, steps of 3 / 3 = 1 reach key 1. With the end at 16 a step is 6 / 3 = 2, so the
  // same time is halfway between keys 0 and 1; a stored step length would miss that.
  EXPECT_THAT(curve.Evaluate(11.0), IsVector(2, -2, -2));
  curve.end = 16.0;
  EXPECT_THAT(curve.Evaluate(11.0), IsVector(0, 0, -2));
}

TEST_F(TriangleCurveTest, OutputsFollowTheDemoTimeNotTheirReader) {
  // The outputs take no time argument: GetValue evaluates the curve at player.time, so setting the
  // player is enough to move them.
  player.time = 0.5;
  EXPECT_THAT(VectorOf(curve, "v"), IsVector(0, 0, -2));
  player.time = 1.0;
  EXPECT_THAT(VectorOf(curve, "v"), IsVector(2, -2, -2));
  EXPECT_FLOAT_EQ(FloatOf(curve, "x"), 2.0f);
  EXPECT_FLOAT_EQ(FloatOf(curve, "y"), -2.0f);
  EXPECT_FLOAT_EQ(FloatOf(curve, "z"), -2.0f);
}

TEST_F(TriangleCurveTest, AParameterReferringToYFollowsTheYComponent) {
  // y moves half as far as x.
  curve.keys = {{0, 0, 0}, {1, 0.5f, 0}};
  // Two keys over a span of 2 keep a step at 1. At 0.75, x = 0.75 maps to 1 and y = 0.375 to 0.5;
  // the components differ in every case, so a reference bound to the wrong one would show.
  curve.end = 2.0;
  Orka::Patterns::RegisterObject("K", &curve);
  CLoggingEffect reader;
  auto& floats = static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(reader);
  // The reference names the object and its output, so the curve has to be registered as "K" for it
  // to resolve.
  floats.AddReference("alpha", "K", "y");

  const CurveCase cases[] = {{0.0, -2, 2, -2}, {0.5, 0, 1, -2}, {0.75, 1, 0.5f, -2}};
  for (const CurveCase& c : cases) {
    SCOPED_TRACE("t = " + TimeText(c.t));
    player.time = c.t;
    EXPECT_FLOAT_EQ(floats.GetValue("alpha"), c.y);
    EXPECT_FLOAT_EQ(FloatOf(curve, "x"), c.x);
  }
}

TEST_F(DemoModelFixture, AOneKeyCurveYieldsItsKeyAsStoredAtEveryTime) {
  CCurve curve;
  curve.keys = {{0.25f, 0.75f, 0.0f}};
  curve.scale = 3.0f;
  for (double t : {-1.0, 0.0, 30.0, 1000.0}) {
    // A single key skips the mapping: with scale 3 a mapped x would be (2 * 0.25 - 1) * 3 = -1.5.
    EXPECT_THAT(curve.Evaluate(t), IsVector(0.25f, 0.75f, 0.0f));
  }
}

TEST_F(DemoModelFixture, ACurveWithoutKeysYieldsZero) {
  CCurve curve;
  // Without keys the result is a plain zero; a mapped zero would be (-1, 1, -1) at the default
  // scale.
  EXPECT_THAT(curve.Evaluate(1.0), IsVector(0, 0, 0));
  EXPECT_THAT(VectorOf(curve, "v"), IsVector(0, 0, 0));
}

TEST_F(DemoModelFixture, ANewCurveHasTheDefaultsAndItsOutputsInOrder) {
  CCurve curve;
  EXPECT_THAT(curve.keys, IsEmpty());
  EXPECT_EQ(curve.start, 0.0);
  EXPECT_EQ(curve.end, 60.0);
  EXPECT_EQ(curve.scale, 1.0f);
  auto& floats = static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(curve);
  // The assertion guards the indexing below, which also pins the order in which the outputs were
  // added.
  ASSERT_EQ(floats.variables.size(), 3u);
  EXPECT_EQ(floats.variables[0].GetName(), "x");
  EXPECT_EQ(floats.variables[1].GetName(), "y");
  EXPECT_EQ(floats.variables[2].GetName(), "z");
  auto& vectors = static_cast<Orka::Patterns::CParametrizableAgregation<Vector3>&>(curve);
  ASSERT_EQ(vectors.variables.size(), 1u);
  EXPECT_EQ(vectors.variables[0].GetName(), "v");
}

using CurveMapTest = DemoModelFixture;

TEST_F(CurveMapTest, CreateCurveEntersNewNamesInKeyOrder) {
  CCurve* b = CreateCurve("b");
  CCurve* a = CreateCurve("a");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // A taken name gives null and leaves the first entry in place, as the map check below confirms.
  EXPECT_EQ(CreateCurve("a"), nullptr);
  EXPECT_THAT(GetCurveMap(), ElementsAre(Pair("a", a), Pair("b", b)));
  // The caller registers it; CreateCurve does not.
  EXPECT_EQ(Orka::Patterns::FindObject("a"), nullptr);
}

TEST_F(CurveMapTest, EmptyingTheMapKeepsTheCurvesAlive) {
  CCurve* curve = CreateCurve("fade");
  curve->keys = {{1, 1, 0}};
  // The map holds plain pointers and owns no curve, so clearing it frees nothing and the old
  // pointer stays usable.
  GetCurveMap().clear();
  EXPECT_THAT(curve->Evaluate(0.0), IsVector(1, 1, 0));
  // The first curve is still alive, so the new one cannot have its address.
  EXPECT_NE(CreateCurve("fade"), curve);
}

TEST_F(CurveMapTest, ADestroyedCurveLeavesTheMapAndTheRegistry) {
  auto curve = std::make_unique<CCurve>();
  GetCurveMap().emplace("temp", curve.get());
  Orka::Patterns::RegisterObject("temp", curve.get());
  // The curve's destructor has to take its pointer out of both places, or they would keep pointing
  // at freed memory.
  curve.reset();
  EXPECT_THAT(GetCurveMap(), IsEmpty());
  EXPECT_EQ(Orka::Patterns::FindObject("temp"), nullptr);
}

}  // namespace
}  // namespace Mosa::Testing
