// The draw-group effect: another group replayed as a loop of its length,
// at t for a length of 0, nothing for an unknown group, a group never
// drawn inside itself, and chains of groups cut at a depth that the stack
// holds.
#include <gtest/gtest.h>

#include "effects/effect_draw_group.h"
#include "scene_effect_fixture.h"

namespace Mosa::Testing {
namespace {

class DrawGroupTest : public SceneEffectTest {
 protected:
  DrawGroupTest() {
    EffectLog() = &log;
    CLoggingEffect::Created() = 0;
  }
  ~DrawGroupTest() override { EffectLog() = nullptr; }

  // A draw-group effect replaying target, appended to group over [0, 1000].
  CEffectDrawGroup* AddDrawGroup(CGroup& group, const std::string& target) {
    auto* effect = new CEffectDrawGroup;
    effect->name = "draw_" + target;
    effect->end = 1000.0;
    Params<std::string>(*effect).SetValue("group_id", target);
    group.effects.emplace_back(effect);
    return effect;
  }

  CGroup& Group(const std::string& name, double length) {
    CGroup* group = demo.AddGroup(name);
    EXPECT_NE(group, nullptr);
    group->length = length;
    return *group;
  }

  EventLog log;
};

TEST_F(DrawGroupTest, LoopsTheGroupByItsLength) {
  CGroup& loop = Group("loop", 4.0);
  AddLoggingEffect(loop, "probe", 0.0, 100.0);
  CEffectDrawGroup drawGroup;
  Params<std::string>(drawGroup).SetValue("group_id", "loop");
  struct Case {
    double t, groupTime;
  } cases[] = {{0.0, 0.0}, {1.5, 1.5}, {4.0, 0.0}, {9.5, 1.5}, {11.75, 3.75}};
  drawGroup.Render(0.0);  // activates the probe
  for (const Case& c : cases) {
    log.clear();
    drawGroup.Render(c.t);
    const std::string at = TimeText(c.groupTime);
    EXPECT_EQ(log, (EventLog{"probe.Render " + at, "probe.PostRender " + at})) << "t " << c.t;
  }
}

TEST_F(DrawGroupTest, AGroupOfLengthZeroIsDrawnAtTheLocalTime) {
  CGroup& still = Group("still", 0.0);
  AddLoggingEffect(still, "probe", 0.0, 100.0);
  CEffectDrawGroup drawGroup;
  Params<std::string>(drawGroup).SetValue("group_id", "still");
  drawGroup.Render(9.5);
  EXPECT_EQ(log, (EventLog{"probe.Activate", "probe.Render 9.5", "probe.PostRender 9.5"}));
}

TEST_F(DrawGroupTest, AnUnknownGroupDrawsNothing) {
  CGroup& loop = Group("loop", 4.0);
  AddLoggingEffect(loop, "probe", 0.0, 100.0);
  CEffectDrawGroup drawGroup;
  Params<std::string>(drawGroup).SetValue("group_id", "Loop");
  drawGroup.Render(1.0);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_TRUE(DebugLines().empty());
  // Without a demo at all, likewise.
  player.demo = nullptr;
  drawGroup.Render(1.0);
  EXPECT_TRUE(log.empty());
}

TEST_F(DrawGroupTest, LoopTimesStayDefinedWhereA32BitLoopCountWouldOverflow) {
  EXPECT_DOUBLE_EQ(CEffectDrawGroup::LoopTime(9.5, 4.0), 1.5);
  EXPECT_DOUBLE_EQ(CEffectDrawGroup::LoopTime(9.5, 0.0), 9.5);
  const double t = CEffectDrawGroup::LoopTime(1.0e6, 1.0e-4);  // 1e10 loops
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 1.0e-4);
}

TEST_F(DrawGroupTest, NestedGroupsDrawInsideEachOther) {
  CGroup& main = *demo.FindGroup("main");
  CGroup& outer = Group("outer", 10.0);
  CGroup& inner = Group("inner", 2.0);
  AddDrawGroup(main, "outer");
  AddDrawGroup(outer, "inner");
  AddLoggingEffect(inner, "probe", 0.0, 100.0);
  main.Render(5.0);  // outer at 5, inner at 1
  EXPECT_EQ(log, (EventLog{"probe.Activate", "probe.Render 1", "probe.PostRender 1"}));
  EXPECT_TRUE(DebugLines().empty());
  // The same group twice side by side is no cycle.
  AddDrawGroup(outer, "inner");
  log.clear();
  main.Render(5.0);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(DrawGroupTest, AGroupDrawnInsideItselfIsRefusedWithOneLinePerFrame) {
  CGroup& main = *demo.FindGroup("main");
  CGroup& a = Group("a", 10.0);
  CGroup& b = Group("b", 10.0);
  AddDrawGroup(main, "a");
  AddDrawGroup(a, "b");
  AddDrawGroup(b, "a");     // a -> b -> a
  AddDrawGroup(b, "b");     // b -> b
  AddDrawGroup(b, "main");  // back to the top
  AddLoggingEffect(a, "inA", 0.0, 100.0);
  AddLoggingEffect(b, "inB", 0.0, 100.0);

  player.time = 1.0;
  main.Render(1.0);
  // Each group drew once; every way back into a drawing group was cut.
  EXPECT_EQ(log, (EventLog{"inB.Activate", "inB.Render 1", "inB.PostRender 1", "inA.Activate",
                           "inA.Render 1", "inA.PostRender 1"}));
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_EQ(DebugLines()[0], "Error, group 'a' drawn inside itself\n");

  // The next frame says it once more; a repeat of the same frame does not.
  main.Render(1.0);
  EXPECT_EQ(DebugLines().size(), 1u);
  player.time = 1.04;
  main.Render(1.04);
  ASSERT_EQ(DebugLines().size(), 2u);
  EXPECT_EQ(DebugLines()[1], "Error, group 'a' drawn inside itself\n");
}

TEST_F(DrawGroupTest, AGroupThatDrawsItselfDirectlyIsRefused) {
  CGroup& self = Group("self", 10.0);
  AddDrawGroup(self, "self");
  AddLoggingEffect(self, "probe", 0.0, 100.0);
  // Drawn from outside through a draw-group effect of no group.
  CEffectDrawGroup drawGroup;
  Params<std::string>(drawGroup).SetValue("group_id", "self");
  drawGroup.Render(3.0);
  EXPECT_EQ(log, (EventLog{"probe.Activate", "probe.Render 3", "probe.PostRender 3"}));
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_EQ(DebugLines()[0], "Error, group 'self' drawn inside itself\n");
  // The marks are gone after the frame: the group draws again.
  log.clear();
  drawGroup.Render(3.0);
  EXPECT_EQ(log, (EventLog{"probe.Render 3", "probe.PostRender 3"}));
}

// A chain of groups that each draw the next, far longer than the stack
// could hold and without a cycle: the first 256 draw, the rest are cut with
// one line per frame.
TEST_F(DrawGroupTest, AChainNestedTooDeepIsCutWithOneLinePerFrame) {
  constexpr int kChain = 40000;
  CGroup* previous = demo.FindGroup("main");
  for (int level = 1; level <= kChain; ++level) {
    const std::string name = "g" + std::to_string(level);
    AddDrawGroup(*previous, name);
    // Appended without AddGroup's search for the name among all groups.
    demo.groups.push_back(std::make_unique<CGroup>(name));
    previous = demo.groups.back().get();
    AddLoggingEffect(*previous, "in" + std::to_string(level), 0.0, 1000.0);
  }

  player.time = 2.0;
  demo.Render(2.0);
  EventLog rendered;
  for (const std::string& line : log) {
    if (line.find(".Render") != std::string::npos) rendered.push_back(line);
  }
  ASSERT_EQ(rendered.size(), 256u);
  // Each group's probe draws before the group it nests, outermost first.
  EXPECT_EQ(rendered.front(), "in1.Render 2");
  EXPECT_EQ(rendered.back(), "in256.Render 2");
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_EQ(DebugLines()[0], "Error, group 'g257' nested deeper than 256 groups\n");

  demo.Render(2.0);
  EXPECT_EQ(DebugLines().size(), 1u);
  player.time = 2.04;
  demo.Render(2.04);
  EXPECT_EQ(DebugLines().size(), 2u);
}

}  // namespace
}  // namespace Mosa::Testing
