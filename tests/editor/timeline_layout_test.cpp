// Where the timeline puts effects: lanes of overlapping effects in a row,
// the first free layer, the next free name; the places a drag snaps to and
// the beats of a music.
#include "editor/timeline_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/group.h"
#include "editor/music_strip.h"
#include "editor/timeline_snap.h"
#include "patterns/object_registry.h"
#include "tests/support/demo_test_support.h"

namespace Mosa::Testing {
namespace {

TEST(LayOutLanesTest, OverlappingEffectsOfALayerShareItsRowInLanes) {
  struct Case {
    const char* name;
    std::vector<TimelineSpan> spans;
    std::vector<TimelineLane> lanes;
  };
  const Case cases[] = {
      {"alone", {{0, 10, 0}}, {{0, 1}}},
      {"three over one span", {{0, 60, 0}, {0, 60, 0}, {0, 60, 0}}, {{0, 3}, {1, 3}, {2, 3}}},
      {"touching ends do not overlap", {{0, 5, 1}, {5, 10, 1}}, {{0, 1}, {0, 1}}},
      {"other layers apart", {{0, 10, 0}, {0, 10, 1}}, {{0, 1}, {0, 1}}},
      // a and b overlap, c overlaps b only: two lanes for all three; d is alone.
      {"a chain is one cluster",
       {{0, 10, 2}, {5, 15, 2}, {12, 20, 2}, {30, 40, 2}},
       {{0, 2}, {1, 2}, {0, 2}, {0, 1}}},
      {"list order does not matter", {{5, 15, 0}, {0, 10, 0}}, {{1, 2}, {0, 2}}},
      {"an end before the start is the instant at the start",
       {{4, 1, 0}, {0, 10, 0}},
       {{1, 2}, {0, 2}}},
      {"a layer off the rows still gets lanes", {{0, 10, 9}, {2, 3, 9}}, {{0, 2}, {1, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayOutLanes(c.spans), c.lanes) << c.name;
}

class TimelinePlacesTest : public DemoModelFixture {};

TEST_F(TimelinePlacesTest, TheFirstFreeLayerIsTheLowestNoEffectOverlapsOverTheSpan) {
  CGroup group("g");
  EXPECT_EQ(FirstFreeLayer(group, 0.0, 60.0), 0);
  IEffect* first = AddLoggingEffect(group, "a", 0.0, 60.0, 0);
  AddLoggingEffect(group, "b", 10.0, 20.0, 1);
  EXPECT_EQ(FirstFreeLayer(group, 0.0, 60.0), 2);
  EXPECT_EQ(FirstFreeLayer(group, 20.0, 30.0), 1) << "b only touches the span";
  EXPECT_EQ(FirstFreeLayer(group, 0.0, 60.0, first), 0) << "the effect itself does not count";
  EXPECT_TRUE(LayerFreeOver(group, 1, 30.0, 40.0));
  EXPECT_FALSE(LayerFreeOver(group, 1, 15.0, 15.0)) << "an instant inside b";
  for (int layer = 2; layer < CGroup::kLayerCount; ++layer)
    AddLoggingEffect(group, "l" + std::to_string(layer), 0.0, 60.0, layer);
  EXPECT_EQ(FirstFreeLayer(group, 0.0, 60.0), -1);
}

TEST_F(TimelinePlacesTest, AFreeNameIsTheWantedOneOrItsStemAndTheFirstFreeNumber) {
  CLoggingEffect taken[4];
  const char* names[] = {"MyEffect", "MyEffect1", "Cube7", "IEffect"};
  for (int k = 0; k < 4; ++k) Orka::Patterns::RegisterObject(names[k], &taken[k]);
  EXPECT_EQ(FreeEffectName("Free"), "Free");
  EXPECT_EQ(FreeEffectName("MyEffect"), "MyEffect2");
  EXPECT_EQ(FreeEffectName("MyEffect1"), "MyEffect2");
  EXPECT_EQ(FreeEffectName("Cube7"), "Cube1");
  EXPECT_EQ(FreeEffectName(""), "IEffect1");
  for (auto& effect : taken) Orka::Patterns::UnregisterObject(&effect);
}

TEST_F(TimelinePlacesTest, ADragSnapsToTheNearestOtherEdgeOrBeatWithinReach) {
  CGroup group("g");
  IEffect* moving = AddLoggingEffect(group, "moving", 1.0, 2.0, 0);
  AddLoggingEffect(group, "other", 10.0, 20.0, 1);
  CTimelineSnap snap;
  snap.Collect(group, moving, {14.5});
  EXPECT_EQ(snap.places, (std::vector<double>{10.0, 14.5, 20.0})) << "its own edges are left out";

  EXPECT_EQ(snap.Snap(10.3, 0.5), 10.0);
  EXPECT_EQ(snap.Snap(14.2, 0.5), 14.5);
  EXPECT_EQ(snap.Snap(12.0, 0.5), 12.0) << "nothing within reach";
  EXPECT_EQ(snap.Snap(12.3, 2.5), 14.5) << "the nearer of two";
  // A moved box: the edge nearer to a place decides the shift.
  EXPECT_NEAR(snap.SnapShift(9.8, 13.0, 0.5), 0.2, 1e-9);
  EXPECT_NEAR(snap.SnapShift(11.0, 14.4, 0.5), 0.1, 1e-9);
  EXPECT_NEAR(snap.SnapShift(10.4, 14.4, 0.5), 0.1, 1e-9) << "0.1 to the beat beats 0.4 back";
  EXPECT_EQ(snap.SnapShift(30.0, 31.0, 0.5), 0.0);
}

TEST(BeatTimesTest, ABeatIsARiseThroughTheThresholdRepeatedWhereTheMusicLoops) {
  MusicOverview music;
  music.seconds = 1.0;
  music.step = 0.25;
  music.low = {0.0f};
  music.beat = {0.0f, 3.0f, 3.5f, 1.0f};  // rises at 0.25 s only
  EXPECT_EQ(BeatTimes(music, 10.0, 12.5), (std::vector<double>{10.25, 11.25, 12.25}));
  EXPECT_EQ(BeatTimes(music, 10.0, 10.2), std::vector<double>{}) << "the effect ends first";
  EXPECT_EQ(BeatTimes(music, 0.0, 1.0, 4.0), std::vector<double>{}) << "never reaches 4";
  music.beat = {2.0f, 2.0f};  // at the threshold from the start: no rise
  EXPECT_TRUE(BeatTimes(music, 0.0, 1.0).empty());
  EXPECT_TRUE(BeatTimes(MusicOverview{}, 0.0, 1.0).empty());
}

}  // namespace
}  // namespace Mosa::Testing
