// The effect base: the run step, creation by class name with and without a
// name, adding effects to groups, and destruction through Delete().
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/zef_resource.h"
#include "tests/support/demo_test_support.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The pointer is only handed to the list's lookup and not dereferenced here, so the Delete() test
// below may ask about an effect that no longer exists.
bool IsLiveResource(const Orka::Zef::CZefResource* resource) {
  return Orka::Zef::CZefResource::GetResourceList().Contains(resource);
}

using EffectTest = DemoModelFixture;

// The effect is driven without a group, so no window check and no post pass take part. Render
// receives the time since start: 2.5 - 2.0 = 0.5, then 3.0 - 2.0 = 1.
TEST_F(EffectTest, FirstRunStepActivatesThenRendersLaterOnesOnlyRender) {
  CLoggingEffect effect;
  effect.name = "e";
  effect.start = 2.0;

  effect.RunStep(2.5);
  EXPECT_TRUE(effect.active);
  effect.RunStep(3.0);
  EXPECT_THAT(log, ElementsAre("e.Activate", "e.Render 0.5", "e.Render 1"));
}

// Construction alone puts the effect on the resource list; no Init has to run first.
TEST_F(EffectTest, ANewEffectIsInactiveOnLayerZero) {
  CLoggingEffect effect;
  EXPECT_FALSE(effect.active);
  EXPECT_EQ(effect.layer, 0);
  EXPECT_EQ(effect.GetClassName(), "Mosa::CLoggingEffect");
  EXPECT_TRUE(IsLiveResource(&effect));
}

// CreateEffect gives no name, so the log entries begin with a bare dot. Init has to come before
// OnResetDevice.
TEST_F(EffectTest, CreateEffectInitialisesAndResetsTheNewEffect) {
  EffectPtr effect(CreateEffect("Mosa::CLoggingEffect"));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetClassName(), "Mosa::CLoggingEffect");
  EXPECT_THAT(log, ElementsAre(".Init", ".OnResetDevice"));
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

// Class lookup is case sensitive, so "mosa::" fails like a class that does not exist. Each failure
// returns null and shows one box with the name exactly as passed.
TEST_F(EffectTest, CreateEffectOfAnUnknownClassShowsTheClassName) {
  EXPECT_EQ(CreateEffect("Mosa::CEffectNope"), nullptr);
  EXPECT_EQ(CreateEffect("mosa::CLoggingEffect"), nullptr);
  EXPECT_THAT(services.messageBoxes.shown,
              ElementsAre(Orka::Platform::ShownMessageBox{"ieffect invalid type: Mosa::CEffectNope",
                                                          "error"},
                          Orka::Platform::ShownMessageBox{
                              "ieffect invalid type: mosa::CLoggingEffect", "error"}));
}

// Unlike CreateEffect, this path leaves Init and OnResetDevice to its caller; the empty log proves
// that neither ran.
TEST_F(EffectTest, CreateNamedEffectNamesAndRegistersWithoutInit) {
  EffectPtr effect(CreateNamedEffect("Mosa::CLoggingEffect", "glow"));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->name, "glow");
  EXPECT_EQ(GetEffectRegistry().at("glow"), effect.get());
  EXPECT_THAT(log, IsEmpty());
}

// The taken name is refused even though the second call asks for another class. A refused call
// leaves nothing behind: "other" gets no registry entry.
TEST_F(EffectTest, CreateNamedEffectRefusesATakenNameAndUnknownClassesSilently) {
  EffectPtr first(CreateNamedEffect("Mosa::CLoggingEffect", "glow"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CreateNamedEffect("Mosa::CEffectDrawGroup", "glow"), nullptr);
  EXPECT_EQ(CreateNamedEffect("Mosa::CEffectNope", "other"), nullptr);
  EXPECT_EQ(CLoggingEffect::Created(), 1);
  EXPECT_EQ(GetEffectRegistry().count("other"), 0u);
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

// Delete() ends the effect's life, so the effect is held by a raw pointer here and not by an
// owning EffectPtr.
TEST_F(EffectTest, DeleteReleasesDestroysAndLeavesNoRegistryEntry) {
  IEffect* effect = CreateNamedEffect("Mosa::CLoggingEffect", "glow");
  ASSERT_NE(effect, nullptr);
  Orka::Patterns::RegisterObject("glow", effect);

  effect->Delete();
  // From here on the pointer dangles. The checks therefore use the log, the names and the bare
  // address, never the object.
  EXPECT_THAT(log, ElementsAre("glow.OnLostDevice", "glow.OnRelease"));
  EXPECT_EQ(GetEffectRegistry().count("glow"), 0u);
  EXPECT_EQ(Orka::Patterns::FindObject("glow"), nullptr);
  EXPECT_FALSE(IsLiveResource(effect));
  // The name is free again.
  EffectPtr again(CreateNamedEffect("Mosa::CLoggingEffect", "glow"));
  EXPECT_NE(again, nullptr);
}

// Adding an effect to a group of a demo.
class AddEffectTest : public DemoModelFixture {
 protected:
  // Members of the derived fixture are destroyed before its base, so the demo's effects go while
  // the base's log and services still exist.
  CDemo demo;
};

// Init is logged as "glow.Init", which shows that the name is set before Init runs. The group owns
// the effect; the returned pointer is only borrowed.
TEST_F(AddEffectTest, CreatesNamesRegistersAppendsThenInitialises) {
  CGroup* main = demo.FindGroup("main");
  IEffect* effect = demo.AddEffect("Mosa::CLoggingEffect", "glow", "main", 1.5, 4.0, 3);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(main->effects.size(), 1u);
  EXPECT_EQ(main->effects[0].get(), effect);
  EXPECT_EQ(effect->name, "glow");
  EXPECT_EQ(effect->start, 1.5);
  EXPECT_EQ(effect->end, 4.0);
  EXPECT_EQ(effect->layer, 3);
  EXPECT_EQ(Orka::Patterns::FindObject("glow"), effect);
  EXPECT_EQ(GetEffectRegistry().at("glow"), effect);
  EXPECT_THAT(log, ElementsAre("glow.Init", "glow.OnResetDevice"));
}

// A new demo has just "main", so "intro" is not found.
TEST_F(AddEffectTest, AnUnknownGroupIsRejectedBeforeAnythingIsCreated) {
  EXPECT_EQ(demo.AddEffect("Mosa::CLoggingEffect", "glow", "intro", 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(CLoggingEffect::Created(), 0);
  EXPECT_THAT(GetEffectRegistry(), IsEmpty());
  EXPECT_EQ(Orka::Patterns::FindObject("glow"), nullptr);
}

// Curves and effects share the names of the object registry. The refusal comes before creation, so
// the curve's entry is not replaced.
TEST_F(AddEffectTest, ANameACurveUsesIsRejected) {
  CCurve* curve = CreateCurve("fade");
  Orka::Patterns::RegisterObject("fade", curve);

  EXPECT_EQ(demo.AddEffect("Mosa::CLoggingEffect", "fade", "main", 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(CLoggingEffect::Created(), 0);
  EXPECT_THAT(demo.FindGroup("main")->effects, IsEmpty());
  EXPECT_EQ(Orka::Patterns::FindObject("fade"), curve);
}

// Both refusals are silent, in contrast to the message box of CreateEffect, and the group keeps
// only its first effect.
TEST_F(AddEffectTest, ATakenEffectNameOrUnknownClassIsRejected) {
  ASSERT_NE(demo.AddEffect("Mosa::CLoggingEffect", "glow", "main", 0.0, 1.0, 0), nullptr);
  // Not in the object registry any more, but still among the named effects.
  Orka::Patterns::ClearObjects();
  EXPECT_EQ(demo.AddEffect("Mosa::CLoggingEffect", "glow", "main", 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(demo.AddEffect("Mosa::CEffectNope", "other", "main", 0.0, 1.0, 0), nullptr);
  EXPECT_EQ(demo.FindGroup("main")->effects.size(), 1u);
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

TEST_F(AddEffectTest, DestroyingTheDemoLeavesNoRegistryEntries) {
  {
    // The inner scope ends the demo before the checks. An entry left in either registry would
    // point to a destroyed effect.
    CDemo doomed;
    ASSERT_NE(doomed.AddEffect("Mosa::CLoggingEffect", "glow", "main", 0.0, 1.0, 0), nullptr);
  }
  EXPECT_THAT(GetEffectRegistry(), IsEmpty());
  EXPECT_THAT(Orka::Patterns::RegisteredObjects(), IsEmpty());
}

}  // namespace
}  // namespace Mosa::Testing
