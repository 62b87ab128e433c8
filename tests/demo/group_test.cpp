// Groups and the demo: which effects a group render runs and in which
// order, the post pass, seeking, preparation, and the demo's groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/texture_modifier.h"
#include "platform/recording/recording_device.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/device_framework.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using GroupTest = DemoModelFixture;

// Layer 0 runs before layer 1, so b precedes a and c. The post pass is a second sweep that ignores
// layers and follows the list: a, b, c.
TEST_F(GroupTest, LowerLayersRunFirstListOrderWithinALayerThenThePostPass) {
  CGroup group("g");
  AddLoggingEffect(group, "a", 0.0, 10.0, 1);
  AddLoggingEffect(group, "b", 0.0, 10.0, 0);
  AddLoggingEffect(group, "c", 0.0, 10.0, 1);

  group.Render(1.0);
  EXPECT_THAT(log, ElementsAre("b.Activate", "b.Render 1", "a.Activate", "a.Render 1",
                               "c.Activate", "c.Render 1", "a.PostRender 1", "b.PostRender 1",
                               "c.PostRender 1"));
}

// One render at time t of an effect with the window start to end. When runs is false, the post
// pass must skip the effect too.
struct WindowCase {
  double start, end, t;
  bool runs;
};

// The window 2 to 4 includes 2.0 and 4.0 but neither 1.999 nor 4.001. A window of zero length, 5
// to 5, still runs at exactly 5.0.
TEST_F(GroupTest, TheWindowIsClosedAtBothEnds) {
  const WindowCase cases[] = {
      {2.0, 4.0, 1.999, false}, {2.0, 4.0, 2.0, true}, {2.0, 4.0, 3.0, true},
      {2.0, 4.0, 4.0, true},    {2.0, 4.0, 4.001, false}, {5.0, 5.0, 4.999, false},
      {5.0, 5.0, 5.0, true},    {5.0, 5.0, 5.001, false},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(TimeText(c.start) + ".." + TimeText(c.end) + " at " + TimeText(c.t));
    // The cases share the fixture's log, so it is emptied for each. The new group brings an
    // inactive effect, which is why each running case expects an Activate.
    log.clear();
    CGroup group;
    AddLoggingEffect(group, "e", c.start, c.end);
    group.Render(c.t);
    if (c.runs) {
      // Render gets the time since the effect's start, PostRender the group's time. For the window
      // 2 to 4 at 3.0 that is "e.Render 1" and "e.PostRender 3".
      EXPECT_THAT(log, ElementsAre("e.Activate", "e.Render " + TimeText(c.t - c.start),
                                   "e.PostRender " + TimeText(c.t)));
    } else {
      EXPECT_THAT(log, IsEmpty());
    }
  }
}

// At the end of the window the local time is 4 - 2 = 2. The second render logs no Activate because
// the effect is already active.
TEST_F(GroupTest, LocalTimeRunsFromZeroAtStartToTheWindowLength) {
  CGroup group;
  AddLoggingEffect(group, "e", 2.0, 4.0);
  group.Render(2.0);
  group.Render(4.0);
  EXPECT_THAT(log, ElementsAre("e.Activate", "e.Render 0", "e.PostRender 2", "e.Render 2",
                               "e.PostRender 4"));
}

// The layer sweep covers 0 to 7, so -1 and 8 match no layer and those effects stay inactive. The
// post pass tests the window but not the layer.
TEST_F(GroupTest, ALayerOutsideZeroToSevenNeverRunsButGetsThePostPass) {
  CGroup group;
  AddLoggingEffect(group, "low", 0.0, 1.0, -1);
  AddLoggingEffect(group, "top", 0.0, 1.0, 7);
  AddLoggingEffect(group, "high", 0.0, 1.0, 8);

  group.Render(0.5);
  EXPECT_THAT(log, ElementsAre("top.Activate", "top.Render 0.5", "low.PostRender 0.5",
                               "top.PostRender 0.5", "high.PostRender 0.5"));
  EXPECT_FALSE(group.effects[0]->active);
  EXPECT_FALSE(group.effects[2]->active);
}

// The render at 3.0 logs nothing, but it does not clear the active flag either. At 1.5 the effect
// therefore goes straight to Render with 1.5 - 1.0 = 0.5.
TEST_F(GroupTest, LeavingAndReenteringTheWindowDoesNotActivateAgain) {
  CGroup group;
  AddLoggingEffect(group, "e", 1.0, 2.0);
  group.Render(1.0);
  group.Render(3.0);
  group.Render(1.5);
  EXPECT_THAT(log, ElementsAre("e.Activate", "e.Render 0", "e.PostRender 1", "e.Render 0.5",
                               "e.PostRender 1.5"));
}

// Only the start is compared; the end is ignored. At 3.0 "early" is already over yet gets 3 - 1 =
// 2, "now" starts at that moment and gets 0, and "late" is skipped.
TEST_F(GroupTest, SeekReachesEveryEffectThatHasStarted) {
  CGroup group;
  AddLoggingEffect(group, "early", 1.0, 2.0);
  AddLoggingEffect(group, "late", 4.0, 6.0);
  AddLoggingEffect(group, "now", 3.0, 3.5);

  group.Seek(3.0);
  EXPECT_THAT(log, ElementsAre("early.Seek 2", "now.Seek 0"));
}

// ActivateAll looks at neither window nor layer: b starts at 5.0 and lies on layer 9, where a
// render would not run it.
TEST_F(GroupTest, ActivateAllLeavesTheActiveFlags) {
  CGroup group;
  AddLoggingEffect(group, "a", 0.0, 1.0);
  AddLoggingEffect(group, "b", 5.0, 6.0, 9);

  group.ActivateAll();
  EXPECT_THAT(log, ElementsAre("a.Activate", "b.Activate"));
  EXPECT_FALSE(group.effects[0]->active);
  // So the first run step activates again.
  log.clear();
  // Only a has 0.0 in its window, so b is absent from this log.
  group.Render(0.0);
  EXPECT_THAT(log, ElementsAre("a.Activate", "a.Render 0", "a.PostRender 0"));
}

// The type name is a C string, so it is compared by content and not by address.
TEST_F(GroupTest, AGroupIsNamedUnknownAndSixtySecondsLongByDefault) {
  CGroup group;
  EXPECT_EQ(group.name, "Unknown");
  EXPECT_EQ(group.length, 60.0);
  EXPECT_STREQ(CGroup::GetTypeName(), "CGroup");
}

using DemoTest = DemoModelFixture;

// Because "main" comes with the demo, the other tests use the result of FindGroup("main") without
// a null check.
TEST_F(DemoTest, ANewDemoHoldsOneEmptyMainGroup) {
  CDemo demo;
  EXPECT_EQ(demo.name, "");
  ASSERT_EQ(demo.groups.size(), 1u);
  EXPECT_EQ(demo.groups[0]->name, "main");
  EXPECT_EQ(demo.groups[0]->length, 60.0);
  EXPECT_THAT(demo.groups[0]->effects, IsEmpty());
}

// Names must match exactly, including case and trailing spaces. A duplicate gives null and leaves
// the list as it was. The demo owns the groups; callers borrow the pointers.
TEST_F(DemoTest, AddGroupAppendsNewNamesOnly) {
  CDemo demo;
  EXPECT_EQ(demo.AddGroup("main"), nullptr);
  CGroup* intro = demo.AddGroup("intro");
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(demo.AddGroup("intro"), nullptr);
  ASSERT_EQ(demo.groups.size(), 2u);
  EXPECT_EQ(demo.groups[1].get(), intro);
  EXPECT_EQ(demo.FindGroup("intro"), intro);
  EXPECT_EQ(demo.FindGroup("Intro"), nullptr);
  EXPECT_EQ(demo.FindGroup("intro "), nullptr);
}

// The effect in "other" is inside its window at 2.0 as well, so only the choice of group keeps it
// out of the log.
TEST_F(DemoTest, RenderPlaysMainOnly) {
  CDemo demo;
  AddLoggingEffect(*demo.FindGroup("main"), "m", 0.0, 10.0);
  AddLoggingEffect(*demo.AddGroup("other"), "o", 0.0, 10.0);
  demo.Render(2.0);
  EXPECT_THAT(log, ElementsAre("m.Activate", "m.Render 2", "m.PostRender 2"));
}

// Render looks the group up by name at this point and does not fall back to the first group in the
// list.
TEST_F(DemoTest, RenderWithoutMainDrawsNothing) {
  CDemo demo;
  demo.groups.clear();
  AddLoggingEffect(*demo.AddGroup("other"), "o", 0.0, 10.0);
  demo.Render(2.0);
  EXPECT_THAT(log, IsEmpty());
}

// "main" precedes "b" because it was created with the demo, although b1 was added first. Time
// windows and layers do not matter: m2 is on layer 12.
TEST_F(DemoTest, PrepareActivatesEveryEffectOfEveryGroupInListOrder) {
  CDemo demo;
  AddLoggingEffect(*demo.AddGroup("b"), "b1", 0.0, 1.0);
  AddLoggingEffect(*demo.FindGroup("main"), "m1", 3.0, 4.0);
  AddLoggingEffect(*demo.FindGroup("main"), "m2", 3.0, 4.0, 12);

  demo.Prepare();
  EXPECT_THAT(log, ElementsAre("m1.Activate", "m2.Activate", "b1.Activate"));
}

// A texture step that logs "<object>.texture" and passes its input on.
class CLoggedTextureStep : public CTextureModifier<CLoggedTextureStep> {
 public:
  static constexpr const char* kClassName = "Mosa::CLoggedTextureStep";
  explicit CLoggedTextureStep(std::string object) : object_(std::move(object)) {}
  // The log is tested for null because the step can only record while one is set.
  Orka::Zef::CTexture* Apply(Orka::Zef::CTexture* input) override {
    if (EffectLog()) EffectLog()->push_back(object_ + ".texture");
    return input;
  }

 private:
  std::string object_;
};

// A mesh step that logs "<object>.mesh" each time it runs and makes one
// triangle with a two-frame track, or hands on the empty mesh.
class CLoggedMeshStep : public CMeshModifier<CLoggedMeshStep> {
 public:
  static constexpr const char* kClassName = "Mosa::CLoggedMeshStep";
  CLoggedMeshStep(std::string object, bool makesGeometry)
      : object_(std::move(object)), makesGeometry_(makesGeometry) {}
  // A step without geometry returns the shared empty mesh and not null. Otherwise it returns its
  // own output member, so the result is valid only while the step lives.
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry*) override {
    if (EffectLog()) EffectLog()->push_back(object_ + ".mesh");
    if (!makesGeometry_) return GetEmptyMesh();
    output.Resize(3);
    // Both frames move the mesh, so a draw that applied the track would not leave it at the origin
    // of the world matrix.
    output.Track() = {Orka::Math::MatrixTranslation(1, 0, 0),
                      Orka::Math::MatrixTranslation(2, 0, 0)};
    return &output;
  }

 private:
  std::string object_;
  bool makesGeometry_;
};

// Preparation with texture and mesh objects in the maps, on an engine
// whose recording device shows what is drawn.
class PrepareTest : public DemoModelFixture {
 protected:
  // "tb" is entered before "ta", and "mz" before "my", so the log can tell key order from
  // insertion order. The null entries check that Prepare skips them. The maps hold raw pointers;
  // the vectors own the objects.
  PrepareTest() {
    engine.ResetEngine(&device);
    for (const char* name : {"tb", "ta"}) {
      auto texture = std::make_unique<CTexture>();
      texture->AddModifier(new CLoggedTextureStep(name));
      GetTextureMap().emplace(name, texture.get());
      textures.push_back(std::move(texture));
    }
    GetTextureMap().emplace("tnull", nullptr);
    AddMesh("mz", true);
    AddMesh("my", false);
    GetMeshMap().emplace("mnull", nullptr);
  }
  // The position in meshes follows the order of calls: index 0 is "mz" with geometry, index 1 is
  // "my" without. The draw test relies on this.
  void AddMesh(const std::string& name, bool makesGeometry) {
    auto mesh = std::make_unique<CMosaMesh>();
    mesh->AddModifier(new CLoggedMeshStep(name, makesGeometry));
    GetMeshMap().emplace(name, mesh.get());
    meshes.push_back(std::move(mesh));
  }

  // The order of the members matters. The framework takes the device's address, and destruction
  // runs in reverse, so demo, meshes, textures and engine all go before the device.
  Orka::Platform::RecordingDevice device{1024, 768};
  Orka::Testing::DeviceFramework framework{&device};
  Orka::Zef::CZef engine;
  std::vector<std::unique_ptr<CTexture>> textures;
  std::vector<std::unique_ptr<CMosaMesh>> meshes;
  CDemo demo;
};

TEST_F(PrepareTest, ActivatesThenEvaluatesTexturesThenMeshesInKeyOrder) {
  AddLoggingEffect(*demo.FindGroup("main"), "m1", 3.0, 4.0);
  demo.Prepare();
  // Each mesh stack runs once: the draw reuses the cached results.
  EXPECT_THAT(log, ElementsAre("m1.Activate", "ta.texture", "tb.texture", "my.mesh", "mz.mesh"));
}

TEST_F(PrepareTest, DrawsEachMeshWithGeometryOnceAtTimeZeroWithoutItsTrack) {
  const Orka::Platform::Matrix world = Orka::Math::MatrixTranslation(0, 5, 0);
  engine.SetWorld(world);
  // Drops what the setup recorded, so that the draws counted below come from Prepare alone.
  device.ClearLog();
  demo.Prepare();

  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].primitive, Orka::Platform::PrimitiveType::kTriangleList);
  EXPECT_EQ(draws[0].primitiveCount, 1u);
  // The buffer still bound after Prepare belongs to "mz", the mesh that was drawn. The caller's
  // world matrix must also come back unchanged.
  EXPECT_EQ(device.GetStreamSource(0, nullptr, nullptr), meshes[0]->current->GetVertexBuffer());
  EXPECT_EQ(engine.World(), world);
  EXPECT_FALSE(meshes[1]->HasGeometry());
}

// The editor's seek, with a draw-group effect in "main" replaying "scene".
class SeekAllTest : public DemoModelFixture {
 protected:
  // The groups stand in the order main, scene, other. Since "o" starts at 1.0, its local seek time
  // is one less than that of the other two.
  SeekAllTest() {
    scene = demo.AddGroup("scene");
    other = demo.AddGroup("other");
    AddLoggingEffect(*demo.FindGroup("main"), "m", 0.0, 100.0);
    AddLoggingEffect(*scene, "s", 0.0, 100.0);
    AddLoggingEffect(*other, "o", 1.0, 100.0);
  }
  // The cast is unchecked and relies on this class name yielding a CTestDrawGroup. A failing
  // ASSERT_NE leaves only this helper; the calling test goes on.
  void AddDrawGroup(const std::string& name, const std::string& groupId, double start) {
    IEffect* effect = demo.AddEffect("Mosa::CEffectDrawGroup", name, "main", start, 100.0, 0);
    ASSERT_NE(effect, nullptr);
    static_cast<CTestDrawGroup*>(effect)->SetGroupId(groupId);
  }

  CDemo demo;
  CGroup* scene = nullptr;
  CGroup* other = nullptr;
};

// With no offset the demo time is 3, which gives 3 - 0 for m and s and 3 - 1 = 2 for o.
TEST_F(SeekAllTest, WithoutADrawGroupEffectEveryGroupSeeksToX) {
  demo.SeekAll(3.0, scene);
  EXPECT_THAT(log, ElementsAre("m.Seek 3", "s.Seek 3", "o.Seek 2"));
}

// "toOther" replays a different group and is passed over. "toScene" starts at 10, so all groups
// seek to 3 + 10 = 13, and o gets 13 - 1 = 12. The later match at 20 is ignored.
TEST_F(SeekAllTest, TheFirstDrawGroupEffectOfTheEditedGroupGivesTheOffset) {
  AddDrawGroup("toOther", "other", 7.0);
  AddDrawGroup("toScene", "scene", 10.0);
  AddDrawGroup("toSceneAgain", "scene", 20.0);

  demo.SeekAll(3.0, scene);
  EXPECT_THAT(log, ElementsAre("m.Seek 13", "s.Seek 13", "o.Seek 12"));
}

TEST_F(SeekAllTest, NoEditedGroupMeansNoOffset) {
  AddDrawGroup("toScene", "scene", 10.0);
  demo.SeekAll(3.0, nullptr);
  EXPECT_THAT(log, ElementsAre("m.Seek 3", "s.Seek 3", "o.Seek 2"));
}

TEST_F(SeekAllTest, OnlyTheDrawGroupClassCounts) {
  // A logging effect with a "group_id" parameter of its own is no draw-group.
  IEffect* look = demo.AddEffect("Mosa::CLoggingEffect", "look", "main", 10.0, 100.0, 0);
  // "look" starts at 10.0, after the seek time 3.0, so it logs no Seek itself. Taken for a
  // draw-group, it would have moved the time to 13.
  ASSERT_NE(look, nullptr);
  look->Orka::Patterns::CParametrizableAgregation<std::string>::AddVariable("group_id", "scene");
  // Removes the Init and OnResetDevice entries that adding "look" produced.
  log.clear();
  demo.SeekAll(3.0, scene);
  EXPECT_THAT(log, ElementsAre("m.Seek 3", "s.Seek 3", "o.Seek 2"));
}

}  // namespace
}  // namespace Mosa::Testing
