// Sync tracks: the value at a row for each interpolation and outside the
// keys, key edits, the track file's bytes and its broken forms, and the file
// names that keep any track name one file name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>

#include "demo/sync_track.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

using ::testing::HasSubstr;

CSyncTrack TrackOf(std::vector<CSyncKey> keys) {
  CSyncTrack track;
  EXPECT_TRUE(track.SetKeys(std::move(keys)));
  return track;
}

struct RowCase {
  const char* what;
  SyncInterpolation interpolation;
  double row;
  float value;
};

// Keys 2 on row 10 and 6 on row 20, the first with each interpolation.
TEST(SyncTrackTest, TheKeyBeforeTheRowMovesTowardTheNextByItsInterpolation) {
  const RowCase cases[] = {
      {"step holds", SyncInterpolation::kStep, 15.0, 2.0f},
      {"step holds to the next key", SyncInterpolation::kStep, 19.99, 2.0f},
      {"linear, a quarter", SyncInterpolation::kLinear, 12.5, 3.0f},
      {"linear, halfway", SyncInterpolation::kLinear, 15.0, 4.0f},
      // smooth: t*t*(3-2t); at t = 0.25: 0.15625 -> 2 + 4 * 0.15625
      {"smooth, a quarter", SyncInterpolation::kSmooth, 12.5, 2.625f},
      {"smooth, halfway", SyncInterpolation::kSmooth, 15.0, 4.0f},
      {"smooth, three quarters", SyncInterpolation::kSmooth, 17.5, 5.375f},
      // ramp: t*t
      {"ramp, a quarter", SyncInterpolation::kRamp, 12.5, 2.25f},
      {"ramp, halfway", SyncInterpolation::kRamp, 15.0, 3.0f},
      {"on the first key", SyncInterpolation::kLinear, 10.0, 2.0f},
      {"on the next key", SyncInterpolation::kRamp, 20.0, 6.0f},
      {"before the first key", SyncInterpolation::kLinear, 3.0, 2.0f},
      {"before row 0", SyncInterpolation::kLinear, -5.0, 2.0f},
      {"after the last key", SyncInterpolation::kLinear, 1e9, 6.0f},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CSyncTrack track = TrackOf({{10, 2.0f, c.interpolation}, {20, 6.0f, SyncInterpolation::kStep}});
    EXPECT_NEAR(track.GetValue(c.row), c.value, 1e-5f);
  }
}

TEST(SyncTrackTest, NoKeysReadZeroAndOneKeyHoldsEverywhere) {
  const CSyncTrack none;
  EXPECT_EQ(none.GetValue(0.0), 0.0f);
  EXPECT_EQ(none.GetValue(100.0), 0.0f);
  const CSyncTrack one = TrackOf({{7, -3.5f, SyncInterpolation::kSmooth}});
  for (const double row : {0.0, 7.0, 7.5, 1e6, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(one.GetValue(row), -3.5f) << row;
}

TEST(SyncTrackTest, KeysStayInRowOrderOneARow) {
  CSyncTrack track;
  EXPECT_TRUE(track.SetKey({30, 3.0f, SyncInterpolation::kLinear}));
  EXPECT_TRUE(track.SetKey({10, 1.0f, SyncInterpolation::kStep}));
  EXPECT_TRUE(track.SetKey({20, 2.0f, SyncInterpolation::kRamp}));
  // The same row again replaces the key.
  EXPECT_TRUE(track.SetKey({20, 5.0f, SyncInterpolation::kSmooth}));
  ASSERT_EQ(track.Keys().size(), 3u);
  EXPECT_EQ(track.Keys()[0].row, 10u);
  EXPECT_EQ(track.Keys()[1], (CSyncKey{20, 5.0f, SyncInterpolation::kSmooth}));
  EXPECT_EQ(track.Keys()[2].row, 30u);
  EXPECT_TRUE(track.DeleteKey(20));
  EXPECT_FALSE(track.DeleteKey(20));
  EXPECT_EQ(track.FindKey(20), nullptr);
  EXPECT_EQ(track.GetValue(20.0), 1.0f);  // the step key on row 10 holds again

  // Unsorted keys with a row twice: sorted, the later key wins.
  ASSERT_TRUE(track.SetKeys({{5, 1.0f}, {2, 2.0f}, {5, 9.0f}}));
  ASSERT_EQ(track.Keys().size(), 2u);
  EXPECT_EQ(track.Keys()[0].row, 2u);
  EXPECT_EQ(track.Keys()[1].value, 9.0f);
}

TEST(SyncTrackTest, AFullTrackTakesNoKeyOnANewRow) {
  std::vector<CSyncKey> keys(CSyncTrack::kMaxKeys);
  for (size_t i = 0; i < keys.size(); ++i) keys[i].row = static_cast<uint32_t>(2 * i);
  CSyncTrack track;
  ASSERT_TRUE(track.SetKeys(keys));
  EXPECT_FALSE(track.SetKey({1, 1.0f}));
  EXPECT_TRUE(track.SetKey({2, 1.0f}));  // a row it has
  keys.push_back({uint32_t(2 * keys.size())});
  EXPECT_FALSE(track.SetKeys(keys));
  EXPECT_EQ(track.Keys().size(), CSyncTrack::kMaxKeys);
}

TEST(SyncTrackFileTest, AKeyIsNineLittleEndianBytesAfterTheCount) {
  const CSyncTrack track = TrackOf({{1, 1.0f, SyncInterpolation::kLinear},
                                    {0x01020304, -2.5f, SyncInterpolation::kRamp}});
  const std::string bytes = EncodeSyncTrack(track);
  const std::string expected("\x02\x00\x00\x00"
                             "\x01\x00\x00\x00" "\x00\x00\x80\x3f" "\x01"
                             "\x04\x03\x02\x01" "\x00\x00\x20\xc0" "\x03",
                             22);
  EXPECT_EQ(bytes, expected);
  CSyncTrack back;
  std::string why;
  ASSERT_TRUE(DecodeSyncTrack(bytes, &back, &why)) << why;
  EXPECT_EQ(back.Keys(), track.Keys());
  EXPECT_EQ(EncodeSyncTrack(CSyncTrack{}), std::string(4, '\0'));
}

struct BrokenFile {
  const char* what;
  std::string bytes;
  const char* why;
};

TEST(SyncTrackFileTest, BrokenBytesAreRefusedAndLeaveTheTrackAsItWas) {
  const std::string oneKey("\x01\x00\x00\x00" "\x05\x00\x00\x00" "\x00\x00\x80\x3f" "\x02", 13);
  const BrokenFile cases[] = {
      {"empty", "", "inside the key count"},
      {"a cut count", std::string("\x01\x00", 2), "inside the key count"},
      {"a cut key", oneKey.substr(0, 12), "counts 1 keys but holds 0"},
      {"bytes after the keys", oneKey + "x", "1 bytes follow"},
      {"a huge count", std::string("\xff\xff\xff\xff", 4), "more than"},
      {"an interpolation out of range", oneKey.substr(0, 12) + "\x04", "interpolation 4"},
  };
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.what);
    CSyncTrack track = TrackOf({{3, 3.0f}});
    std::string why;
    EXPECT_FALSE(DecodeSyncTrack(c.bytes, &track, &why));
    EXPECT_THAT(why, HasSubstr(c.why));
    EXPECT_EQ(track.Keys().size(), 1u);
  }
}

TEST(SyncTrackFileTest, NamesStayOneFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"camera.x", "sync_camera.x.track"},
      {"Cam_Pos2", "sync_Cam_Pos2.track"},
      {"cam:x", "sync_cam-3ax.track"},
      {"a/b", "sync_a-2fb.track"},
      {"..", "sync_...track"},
      {"a-b c", "sync_a-2db-20c.track"},
      {std::string("\xc3\xa9", 2), "sync_-c3-a9.track"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(SyncTrackFileName(name), file) << name;
  // '-' is encoded too, so no two names share a file.
  EXPECT_NE(SyncTrackFileName("a:"), SyncTrackFileName("a-3a"));
}

TEST(SyncTrackFileTest, FilesRoundTripAndBrokenOnesAreNamedAndReadZero) {
  Orka::Platform::ScopedRecordingServices services;
  TempFolder folder;
  const CSyncTrack track = TrackOf({{0, 1.0f, SyncInterpolation::kLinear}, {8, 3.0f}});
  const std::string path = folder.File(SyncTrackFileName("cam:x"));
  ASSERT_TRUE(WriteSyncTrackFile(path, track));
  CSyncTrack back = TrackOf({{1, 9.0f}});
  ASSERT_TRUE(ReadSyncTrackFile(path, &back));
  EXPECT_EQ(back.Keys(), track.Keys());
  EXPECT_TRUE(services.debugOutput.debug.empty());

  // Missing: no file yet, no message.
  EXPECT_FALSE(ReadSyncTrackFile(folder.File("sync_none.track"), &back));
  EXPECT_TRUE(back.Keys().empty());
  EXPECT_TRUE(services.debugOutput.debug.empty());

  // Broken, a folder, a FIFO: named, and the track reads 0.
  { std::ofstream(folder.File("sync_cut.track"), std::ios::binary) << std::string("\x02\x00\x00\x00\x01", 5); }
  ASSERT_EQ(::mkdir(folder.File("sync_dir.track").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(folder.File("sync_fifo.track").c_str(), 0644), 0);
  for (const char* name : {"sync_cut.track", "sync_dir.track", "sync_fifo.track"}) {
    SCOPED_TRACE(name);
    services.debugOutput.debug.clear();
    back = TrackOf({{1, 9.0f}});
    EXPECT_FALSE(ReadSyncTrackFile(folder.File(name), &back));
    EXPECT_EQ(back.GetValue(1.0), 0.0f);
    ASSERT_EQ(services.debugOutput.debug.size(), 1u);
    EXPECT_THAT(services.debugOutput.debug[0], HasSubstr(folder.File(name)));
  }
}

}  // namespace
}  // namespace Mosa::Testing

namespace Mosa::Testing {
namespace {

// Inputs the fuzzer once found interesting decode or are refused, with no
// crash, and a decoded one encodes back to a file that decodes the same.
TEST(SyncTrackFileTest, FuzzCorpusDecodesOrIsRefused) {
  const std::filesystem::path corpus = std::filesystem::path(MOSA_SOURCE_DIR) / "fuzz/corpus/sync_track";
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    CSyncTrack track;
    std::string why;
    if (DecodeSyncTrack(bytes.str(), &track, &why)) {
      CSyncTrack again;
      EXPECT_TRUE(DecodeSyncTrack(EncodeSyncTrack(track), &again, &why)) << entry.path();
      EXPECT_EQ(again.Keys(), track.Keys());
    } else {
      EXPECT_FALSE(why.empty());
      EXPECT_TRUE(track.Keys().empty());
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace Mosa::Testing
