// The arithmetic operator: its outputs, the order in which each reads its
// inputs, division by zero, the time output, chains and loops of
// references, and the operator map.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/support/demo_test_support.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;
using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Vectors = Orka::Patterns::CParametrizableAgregation<Vector3>;

// A registered object whose float outputs "p1" to "p4" return set values
// and note every read, to show which inputs an output reads and when.
class CProbe : public Orka::Patterns::CParametrizable {
 public:
  // The aggregation is given raw pointers to the sources. Each source sits in its own unique_ptr,
  // so its address stays the same while the vector grows.
  CProbe() {
    for (const char* output : {"p1", "p2", "p3", "p4"}) {
      sources_.push_back(std::make_unique<Source>(this, output));
      Floats::AddSource(output, sources_.back().get());
    }
  }
  // An output without an entry here reads as 0, because the map's index operator inserts a zero
  // value.
  std::map<std::string, float> values;
  std::vector<std::string> reads;

 private:
  // Notes the read first and then returns the value. The back pointer stays valid because the
  // probe owns its sources.
  class Source : public Orka::Patterns::IRunable<float> {
   public:
    Source(CProbe* probe, std::string output) : probe_(probe), output_(std::move(output)) {}
    float Run() override {
      probe_->reads.push_back(output_);
      return probe_->values[output_];
    }

   private:
    CProbe* probe_;
    std::string output_;
  };
  std::vector<std::unique_ptr<Source>> sources_;
};

class OperateTest : public DemoModelFixture {
 protected:
  // References find their target by name, so the probe has to be registered before any input that
  // refers to it is read.
  OperateTest() { Orka::Patterns::RegisterObject("probe", &probe); }

  // Sets the inputs as plain values.
  void SetInputs(float fop1, float fop2, float fop3, float fop4) {
    // The operator inherits one aggregation per value type, so the qualifier picks the float one.
    op.Floats::SetValue("fop1", fop1);
    op.Floats::SetValue("fop2", fop2);
    op.Floats::SetValue("fop3", fop3);
    op.Floats::SetValue("fop4", fop4);
  }
  // Makes fop<i> refer to the probe's p<i>.
  void WireInputsToProbe(float p1, float p2, float p3, float p4) {
    // Replaces the whole map, so values from an earlier call do not survive.
    probe.values = {{"p1", p1}, {"p2", p2}, {"p3", p3}, {"p4", p4}};
    for (int i = 1; i <= 4; ++i) {
      // From now on reading an input runs the probe's source: fop3 fetches p3 each time it is
      // needed.
      op.Floats::SetReference("fop" + std::to_string(i), "probe", "p" + std::to_string(i));
    }
  }
  float Output(const std::string& name) { return op.Floats::GetValue(name); }

  CProbe probe;
  CModifierOperate op;
};

// Inputs and outputs share one list of floats, with the inputs first. The vector output lives in
// an aggregation of its own.
TEST_F(OperateTest, DeclaresItsInputsAndOutputsInOrder) {
  std::vector<std::string> floatNames;
  for (const auto& variable : op.Floats::variables) floatNames.push_back(variable.GetName());
  EXPECT_THAT(floatNames, ElementsAre("fop1", "fop2", "fop3", "fop4", "sum", "mul", "div", "sub",
                                      "time", "sin"));
  ASSERT_EQ(op.Vectors::variables.size(), 1u);
  EXPECT_EQ(op.Vectors::variables[0].GetName(), "MakeVector");
  EXPECT_EQ(op.GetClassName(), "Mosa::CModifierOperate");
}

// The inputs default to 0, so "div" is 0 / 0 here and takes the path for a zero divisor.
TEST_F(OperateTest, AFreshOperatorYieldsZeroEverywhere) {
  for (const char* output : {"sum", "mul", "div", "sub", "sin", "time"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(Output(output), 0.0f);
  }
  EXPECT_EQ(op.Vectors::GetValue("MakeVector"), (Vector3{0, 0, 0}));
}

struct OutputCase {
  const char* output;
  float expected;
};

// The sum is 3 - 1.5 + 2 + 10 = 13.5, the quotient 3 / -1.5 = -2 and the difference 3 - (-1.5) =
// 4.5. The sine uses fop1 alone, and the vector takes the first three inputs.
TEST_F(OperateTest, EachOutputComputesFromItsInputs) {
  SetInputs(3.0f, -1.5f, 2.0f, 10.0f);
  const OutputCase cases[] = {
      {"sum", 13.5f}, {"mul", -4.5f}, {"div", -2.0f}, {"sub", 4.5f}, {"sin", std::sin(3.0f)},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_FLOAT_EQ(Output(c.output), c.expected);
  }
  EXPECT_EQ(op.Vectors::GetValue("MakeVector"), (Vector3{3.0f, -1.5f, 2.0f}));
}

// The reads are those expected for a single evaluation of the output.
struct ReadOrderCase {
  const char* output;
  std::vector<std::string> reads;
};

// Reading an output twice shows that nothing is cached: "mul" must log p2, p1, p2, p1. The order
// counts because an input may refer to another object, whose code then runs.
TEST_F(OperateTest, EachOutputReadsItsInputsInItsOwnOrderOnEveryRead) {
  WireInputsToProbe(1.0f, 2.0f, 3.0f, 4.0f);
  const ReadOrderCase cases[] = {
      {"sum", {"p2", "p3", "p4", "p1"}},
      {"mul", {"p2", "p1"}},
      {"div", {"p2", "p1"}},
      {"sub", {"p2", "p1"}},
      {"sin", {"p1"}},
      {"time", {}},
  };
  for (const ReadOrderCase& c : cases) {
    SCOPED_TRACE(c.output);
    probe.reads.clear();
    Output(c.output);
    Output(c.output);
    std::vector<std::string> twice = c.reads;
    twice.insert(twice.end(), c.reads.begin(), c.reads.end());
    EXPECT_THAT(probe.reads, ElementsAreArray(twice));
  }
  // The second component is read first, yet the vector still holds its parts in the order 1, 2, 3.
  probe.reads.clear();
  EXPECT_EQ(op.Vectors::GetValue("MakeVector"), (Vector3{1, 2, 3}));
  EXPECT_THAT(probe.reads, ElementsAre("p2", "p1", "p3"));
}

// The divisor p2 is read first, and when it is zero the result is 0 at once, so p1 never shows up
// in the reads.
TEST_F(OperateTest, DivisionByZeroYieldsZeroWithoutReadingTheDividend) {
  WireInputsToProbe(3.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(Output("div"), 0.0f);
  EXPECT_THAT(probe.reads, ElementsAre("p2"));
  // Negative zero compares equal to zero, so it takes the same path and does not give an infinity.
  probe.values["p2"] = -0.0f;
  EXPECT_EQ(Output("div"), 0.0f);
}

TEST_F(OperateTest, SumAddsInExtendedPrecision) {
  // In float, 1e8 + 1 loses the 1; the wide sum keeps it.
  SetInputs(1e8f, 0.5f, -1e8f, 1.0f);
  // In plain float the running total near -1e8 would swallow both 0.5 and 1, and adding 1e8 last
  // would leave 0 and not 1.5.
  EXPECT_EQ(Output("sum"), 1.5f);
}

// Reading does not advance the time. 12.25 is exact in float and can be compared directly; after
// adding 1/30 the result is rounded and needs a tolerance.
TEST_F(OperateTest, TimeIsTheDemoTimeOfTheFrame) {
  player.time = 12.25;
  EXPECT_EQ(Output("time"), 12.25f);
  EXPECT_EQ(Output("time"), 12.25f);
  player.time += 1.0 / 30.0;
  EXPECT_FLOAT_EQ(Output("time"), 12.25f + 1.0f / 30.0f);
}

// One read passes through the whole chain: sin reads fop1, which reads the clock's time, which
// takes the player's. The time becomes a float before the sine, so the expected value casts it as
// well.
TEST_F(OperateTest, TheSineOfTheTimeOfAnotherOperator) {
  CModifierOperate clock;
  Orka::Patterns::RegisterObject("clock", &clock);
  op.Floats::SetReference("fop1", "clock", "time");
  for (double t : {0.0, 0.5, 2.0}) {
    player.time = t;
    EXPECT_FLOAT_EQ(Output("sin"), std::sin(static_cast<float>(t)));
  }
}

// The operator is registered under "self" so that it can refer to its own output. The result
// matches the sine of a zero input.
TEST_F(OperateTest, ALoopOfReferencesIsCutNotFollowedForever) {
  Orka::Patterns::RegisterObject("self", &op);
  op.Floats::SetReference("fop1", "self", "sin");
  EXPECT_EQ(Output("sin"), 0.0f);

  // Through a second operator: a.fop1 -> b.sum, b.fop1 -> a.sum.
  CModifierOperate b;
  Orka::Patterns::RegisterObject("b", &b);
  op.Floats::SetReference("fop1", "b", "sum");
  op.Floats::SetValue("fop2", 1.0f);
  b.Floats::SetReference("fop1", "self", "sum");
  b.Floats::SetValue("fop2", 2.0f);
  const float sum = Output("sum");
  // The test leaves the exact sum open. It requires a finite value, a debug message containing
  // "cyclic" and the same result on the next read.
  EXPECT_TRUE(std::isfinite(sum));
  EXPECT_NE(services.debugOutput.DebugText().find("cyclic"), std::string::npos);
  // The loop is cut each time: the result does not grow from read to read.
  EXPECT_EQ(Output("sum"), sum);
}

using OperatorMapTest = DemoModelFixture;

// b is created before a, so the listing shows key order. CreateOperator fills only the operator
// map; until the operator is registered as an object as well, FindObject does not know its name.
TEST_F(OperatorMapTest, CreateOperatorNamesAndEntersNewOperatorsInKeyOrder) {
  IMosaModifier* b = CreateOperator("Mosa::CModifierOperate", "b");
  IMosaModifier* a = CreateOperator("Mosa::CModifierOperate", "a");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(a->GetClassName(), "Mosa::CModifierOperate");
  EXPECT_THAT(GetOperatorMap(), ElementsAre(Pair("a", a), Pair("b", b)));
  EXPECT_EQ(Orka::Patterns::FindObject("a"), nullptr);
}

// The class name must include its namespace, and an empty one counts as unknown. Failed calls add
// no entry for "other" and show no message box.
TEST_F(OperatorMapTest, ATakenNameOrAnUnknownClassGivesNull) {
  ASSERT_NE(CreateOperator("Mosa::CModifierOperate", "MyModifier"), nullptr);
  EXPECT_EQ(CreateOperator("Mosa::CModifierOperate", "MyModifier"), nullptr);
  EXPECT_EQ(CreateOperator("", "other"), nullptr);
  EXPECT_EQ(CreateOperator("CModifierOperate", "other"), nullptr);
  EXPECT_EQ(GetOperatorMap().size(), 1u);
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

// Only an entry with an operator in it counts as taken; a null one is overwritten by the new
// operator.
TEST_F(OperatorMapTest, ANullEntryDoesNotBlockItsName) {
  GetOperatorMap()["free"] = nullptr;
  IMosaModifier* created = CreateOperator("Mosa::CModifierOperate", "free");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(GetOperatorMap().at("free"), created);
}

// Both tables hold raw pointers, so the destructor has to clear them or later lookups would return
// a dead object. It does so even though the map was filled by hand.
TEST_F(OperatorMapTest, ADestroyedOperatorLeavesTheMapAndTheRegistry) {
  auto op = std::make_unique<CModifierOperate>();
  GetOperatorMap().emplace("temp", op.get());
  Orka::Patterns::RegisterObject("temp", op.get());
  op.reset();
  EXPECT_THAT(GetOperatorMap(), IsEmpty());
  EXPECT_EQ(Orka::Patterns::FindObject("temp"), nullptr);
}

}  // namespace
}  // namespace Mosa::Testing
