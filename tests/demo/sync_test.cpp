// The sync object: ".sync.NAME" reads track NAME at the row of the demo
// time; a document load enters "sync" in the registry again and makes a
// track (read from its file) of every name the document refers to; a
// document object named "sync" gives way to the tracks; and the rate file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "demo/demo_document.h"
#include "demo/sync.h"
#include "generators/texture_modifier_empty_texture.h"
#include "patterns/object_registry.h"
#include "platform/file_watch.h"
#include "platform/files/recording_file_watch.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Floats = Orka::Patterns::CParametrizableAgregation<float>;

const IEffect* FindEffect(const CGroup& group, const std::string& name) {
  for (const auto& effect : group.effects) {
    if (effect->name == name) return effect.get();
  }
  return nullptr;
}

// Runs the test in a folder of its own: track files are named relative to
// the working folder, the demo's.
class SyncTest : public DemoModelFixture {
 protected:
  SyncTest() {
    GetSync().Reset();
    previous_ = ::getcwd(nullptr, 0);
    EXPECT_EQ(::chdir(folder.Path().c_str()), 0);
  }
  ~SyncTest() override {
    EXPECT_EQ(::chdir(previous_), 0);
    std::free(previous_);
    GetSync().Reset();
  }

  // "main" with an effect whose "v" refers to .sync.<effectTrack>, and an
  // operator whose fop1 refers to .sync.<operatorTrack>, saved as demo.dem.
  void SaveDocument(const std::string& effectTrack, const std::string& operatorTrack,
                    const std::string& effectName = "glow") {
    CDemo demo;
    CLoggingEffect* effect = AddLoggingEffect(*demo.FindGroup("main"), effectName, 0.0, 10.0);
    static_cast<Floats&>(*effect).AddReference("v", kSyncObjectName, effectTrack);
    static_cast<Floats&>(*effect).AddReference("w", kSyncObjectName, effectTrack);
    IMosaModifier* op = CreateOperator("Mosa::CModifierOperate", "op");
    ASSERT_NE(op, nullptr);
    static_cast<Floats&>(*op).SetReference("fop1", kSyncObjectName, operatorTrack);
    ASSERT_TRUE(SaveDemo("demo.dem", demo));
    GetOperatorMap().clear();
  }

  TempFolder folder;

 private:
  char* previous_ = nullptr;
};

TEST_F(SyncTest, AReferenceReadsTheTrackAtTheRowOfTheDemoTime) {
  CSync& sync = GetSync();
  sync.SetRate(CSyncRate{120.0, 8});  // 16 rows a second
  const size_t index = sync.AddTrack("bright");
  ASSERT_TRUE(sync.Track(index).SetKeys({{0, 0.0f, SyncInterpolation::kLinear}, {16, 1.0f}}));
  EnterSyncTracks();

  CLoggingEffect effect;
  static_cast<Floats&>(effect).AddReference("v", "sync", "bright");
  player.time = 0.5;  // row 8
  EXPECT_FLOAT_EQ(static_cast<Floats&>(effect).GetValue("v"), 0.5f);
  player.time = 0.25;
  EXPECT_FLOAT_EQ(static_cast<Floats&>(effect).GetValue("v"), 0.25f);
  player.time = 5.0;
  EXPECT_FLOAT_EQ(static_cast<Floats&>(effect).GetValue("v"), 1.0f);
  // The text form shows the reference, as for any object's variable.
  EXPECT_EQ(static_cast<Floats&>(effect).FindVariable("v")->ToString(), ".sync.bright(1)");

  // The rate moves the rows: 60 beats a minute of 4 rows, row 2 at 0.5 s.
  sync.SetRate(CSyncRate{60.0, 4});
  player.time = 0.5;
  EXPECT_FLOAT_EQ(static_cast<Floats&>(effect).GetValue("v"), 0.125f);
  // A name no track has reads 0, with no message.
  static_cast<Floats&>(effect).AddReference("u", "sync", "nothing");
  EXPECT_EQ(static_cast<Floats&>(effect).GetValue("u"), 0.0f);
}

TEST_F(SyncTest, ALoadMakesATrackOfEveryNameTheDocumentUsesFromItsFile) {
  CSyncTrack saved;
  ASSERT_TRUE(saved.SetKeys({{0, 4.0f}}));
  ASSERT_TRUE(WriteSyncTrackFile(SyncTrackFileName("cam:x"), saved));
  SaveDocument("cam:x", "fade");

  auto demo = LoadDemo("demo.dem");
  CSync& sync = GetSync();
  EXPECT_EQ(Orka::Patterns::FindObject("sync"), &sync);
  ASSERT_EQ(sync.TrackCount(), 2u);
  EXPECT_EQ(sync.TrackName(0), "cam:x");  // once, though two parameters name it
  EXPECT_EQ(sync.TrackName(1), "fade");
  EXPECT_EQ(sync.Track(0).Keys(), saved.Keys());
  EXPECT_TRUE(sync.Track(1).Keys().empty());  // no file: reads 0, quietly
  const IEffect* glow = FindEffect(*demo->FindGroup("main"), "glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(static_cast<const Floats&>(*glow).GetValue("v"), 4.0f);

  // Loaded again, the tracks stay (the registry is emptied and refilled).
  ASSERT_TRUE(sync.Track(1).SetKey({0, 7.0f}));
  demo = LoadDemo("demo.dem");
  EXPECT_EQ(Orka::Patterns::FindObject("sync"), &sync);
  EXPECT_EQ(sync.TrackCount(), 2u);
  EXPECT_EQ(sync.Track(1).GetValue(0.0), 7.0f);
  // A missing document leaves the tracks reachable too.
  demo = LoadDemo("none.dem");
  EXPECT_EQ(Orka::Patterns::FindObject("sync"), &sync);
}

TEST_F(SyncTest, ATrackFileChangedOnDiskIsReadAgain) {
  Orka::Platform::RecordingFileWatch files;
  Orka::Platform::ScopedFileWatch watch(files);
  CSyncTrack saved;
  ASSERT_TRUE(saved.SetKeys({{0, 1.0f}}));
  ASSERT_TRUE(WriteSyncTrackFile("sync_a.track", saved));
  CSync& sync = GetSync();
  sync.ReadTrackFile(sync.AddTrack("a"));
  sync.AddTrack("b");  // no file yet
  sync.ReadTrackFile(1);
  EXPECT_EQ(sync.FollowFileChanges(), 0u);

  ASSERT_TRUE(saved.SetKeys({{0, 5.0f}}));
  ASSERT_TRUE(WriteSyncTrackFile("sync_a.track", saved));
  ASSERT_TRUE(WriteSyncTrackFile("sync_b.track", saved));
  files.Change("sync_a.track");
  files.Change("sync_b.track");
  Orka::Platform::TakeFileChanges();
  EXPECT_EQ(sync.FollowFileChanges(), 2u);
  EXPECT_EQ(sync.Track(0).GetValue(0.0), 5.0f);
  EXPECT_EQ(sync.Track(1).GetValue(0.0), 5.0f);
  EXPECT_EQ(sync.FollowFileChanges(), 0u);  // once per change
}

TEST_F(SyncTest, ModifierStacksNameTracksToo) {
  CTexture texture;
  auto* modifier = new CTextureModifierEmptyTexture;
  static_cast<Floats&>(*modifier).AddReference("level", "sync", "tex");
  texture.AddModifier(modifier);
  GetTextureMap().emplace("T", &texture);
  EXPECT_THAT(SyncTrackNamesInUse(), ElementsAre("tex"));
  EXPECT_EQ(EnterSyncTracks(), 1u);
  EXPECT_EQ(EnterSyncTracks(), 0u);  // made once
  GetTextureMap().clear();
}

TEST_F(SyncTest, ADocumentObjectNamedSyncIsReportedOnceAndTheTracksWin) {
  SaveDocument("x", "x", "sync");
  auto demo = LoadDemo("demo.dem");
  EXPECT_EQ(Orka::Patterns::FindObject("sync"), &GetSync());
  int reports = 0;
  for (const std::string& line : services.debugOutput.debug)
    reports += line.find("object named \"sync\"") != std::string::npos;
  EXPECT_EQ(reports, 1);
  // The effect plays on, under no name.
  EXPECT_NE(FindEffect(*demo->FindGroup("main"), "sync"), nullptr);
}

TEST_F(SyncTest, TracksAreSavedToTheirFiles) {
  CSync& sync = GetSync();
  ASSERT_TRUE(sync.Track(sync.AddTrack("a b")).SetKey({3, 2.0f, SyncInterpolation::kRamp}));
  sync.AddTrack("empty");
  ASSERT_TRUE(sync.SaveTracks());
  CSyncTrack back;
  ASSERT_TRUE(ReadSyncTrackFile("sync_a-20b.track", &back));
  EXPECT_EQ(back.Keys(), sync.Track(0).Keys());
  ASSERT_TRUE(ReadSyncTrackFile("sync_empty.track", &back) || back.Keys().empty());
  EXPECT_EQ(std::ifstream("sync_empty.track", std::ios::binary | std::ios::ate).tellg(), 4);
}

TEST_F(SyncTest, TheKeysOfEveryTrackGoIntoAStateAndComeBack) {
  CSync& sync = GetSync();
  EXPECT_EQ(sync.KeysState(100), "");  // no tracks
  ASSERT_TRUE(sync.Track(sync.AddTrack("a")).SetKey({4, 2.0f, SyncInterpolation::kRamp}));
  sync.AddTrack("b");
  const std::string state = sync.KeysState(100);
  ASSERT_FALSE(state.empty());
  ASSERT_TRUE(sync.Track(0).SetKey({6, 3.0f}));
  ASSERT_TRUE(sync.Track(1).SetKey({6, 9.0f}));
  sync.AddTrack("later");
  ASSERT_TRUE(sync.Track(2).SetKey({1, 1.0f}));

  // A state cut short, or with bytes after it, changes nothing.
  EXPECT_FALSE(sync.RestoreKeysState(state.substr(0, state.size() - 1)));
  EXPECT_FALSE(sync.RestoreKeysState(state + "x"));
  EXPECT_EQ(sync.Track(0).Keys().size(), 2u);
  ASSERT_TRUE(sync.RestoreKeysState(state));
  EXPECT_THAT(sync.Track(0).Keys(), ElementsAre(CSyncKey{4, 2.0f, SyncInterpolation::kRamp}));
  EXPECT_TRUE(sync.Track(1).Keys().empty());
  EXPECT_EQ(sync.Track(2).Keys().size(), 1u);  // not in the state: kept
  // Past the limit no state is kept, and an empty one changes nothing.
  EXPECT_EQ(sync.KeysState(1), "");  // two keys in all
  EXPECT_TRUE(sync.RestoreKeysState(""));
  EXPECT_EQ(sync.Track(2).Keys().size(), 1u);
}

struct RateCase {
  const char* text;
  bool ok;
  double bpm;
  uint32_t rows;
  const char* why;
};

TEST(SyncRateTest, TheRateFileHoldsBeatsAMinuteAndRowsABeat) {
  const RateCase cases[] = {
      {"bpm 120\nrows_per_beat 8\n", true, 120.0, 8, ""},
      {"rows_per_beat 4\r\nbpm 97.5\r\n\n", true, 97.5, 4, ""},
      {"bpm 120\n", false, 0, 0, "rows_per_beat is missing"},
      {"rows_per_beat 8", false, 0, 0, "bpm is missing"},
      {"bpm 0\nrows_per_beat 8", false, 0, 0, "not above 0"},
      {"bpm 120\nrows_per_beat 2.5", false, 0, 0, "whole number"},
      {"bpm 120\nrows_per_beat 0", false, 0, 0, "whole number"},
      {"bpm 120\nbpm 130\nrows_per_beat 8", false, 0, 0, "repeated"},
      {"bpm fast\nrows_per_beat 8", false, 0, 0, "line 1"},
      {"bpm 120 extra\nrows_per_beat 8", false, 0, 0, "line 1"},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    const std::optional<CSyncRate> rate = ParseSyncRate(c.text, &why);
    ASSERT_EQ(rate.has_value(), c.ok) << why;
    if (c.ok) {
      EXPECT_EQ(rate->bpm, c.bpm);
      EXPECT_EQ(rate->rowsPerBeat, c.rows);
    } else {
      EXPECT_THAT(why, HasSubstr(c.why));
    }
  }
  const CSyncRate odd{133.25, 6};
  EXPECT_EQ(ParseSyncRate(SyncRateText(odd), nullptr), odd);
  EXPECT_DOUBLE_EQ(odd.RowsPerSecond(), 133.25 / 60.0 * 6);
}

TEST(SyncRateTest, AMissingFileGivesTheDefaultsAndABrokenOneIsNamed) {
  Orka::Platform::ScopedRecordingServices services;
  TempFolder folder;
  EXPECT_EQ(ReadSyncRateFile(folder.File("demo.sync")), CSyncRate{});
  EXPECT_TRUE(services.debugOutput.debug.empty());
  ASSERT_TRUE(WriteSyncRateFile(folder.File("demo.sync"), CSyncRate{140.0, 4}));
  EXPECT_EQ(ReadSyncRateFile(folder.File("demo.sync")), (CSyncRate{140.0, 4}));
  { std::ofstream(folder.File("demo.sync")) << "bpm -3\n"; }
  EXPECT_EQ(ReadSyncRateFile(folder.File("demo.sync")), CSyncRate{});
  ASSERT_EQ(services.debugOutput.debug.size(), 1u);
  EXPECT_THAT(services.debugOutput.debug[0], HasSubstr(folder.File("demo.sync")));
}

}  // namespace
}  // namespace Mosa::Testing
