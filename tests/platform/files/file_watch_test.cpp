// The system file watch on real folders: the ways editors save a file,
// bursts of writes, files that appear later, names that are not watched,
// the versions counted per frame and reload failures in the title. The
// kernel queues an event before the write that causes it returns, so each
// change is read back at once, without waiting.
#include "platform/file_watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/recording_file_watch.h"
#include "platform/regular_file.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"

namespace Orka::Platform {
namespace {

using Mosa::Testing::TempFolder;
using Strings = std::vector<std::string>;

constexpr FileKind kAnyFile{"test file", 1 << 20};

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class FileWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watch_ = CreateSystemFileWatch();
    ASSERT_NE(watch_, nullptr);
    scope_.emplace(*watch_);
  }
  void TearDown() override { scope_.reset(); }

  // Opens the file as a reader of the program would, which watches it.
  void Use(const std::string& path) { (void)RegularFile::Open(path, kAnyFile); }

  TempFolder folder_;
  std::unique_ptr<FileWatch> watch_;
  std::optional<ScopedFileWatch> scope_;
  ScopedRecordingServices services_;
};

TEST_F(FileWatchTest, EveryWayOfSavingIsOneChangeOfTheWatchedName) {
  const std::string path = folder_.File("picture.png");
  struct Case {
    const char* how;
    void (*save)(const std::string& path);
  };
  const Case cases[] = {
      {"truncated and written in place", [](const std::string& p) { Write(p, "new bytes"); }},
      {"written beside and renamed over",
       [](const std::string& p) {
         Write(p + ".tmp", "renamed bytes");
         std::filesystem::rename(p + ".tmp", p);
       }},
      {"removed and made anew",
       [](const std::string& p) {
         std::filesystem::remove(p);
         Write(p, "recreated bytes");
       }},
      {"written in several pieces",
       [](const std::string& p) {
         Write(p, "");
         std::ofstream(p, std::ios::app) << "one";
         std::ofstream(p, std::ios::app) << "two";
       }},
  };
  Write(path, "old bytes");
  Use(path);
  uint64_t version = GetFileVersion(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.save(path);
    EXPECT_EQ(TakeFileChanges(), Strings{path});
    EXPECT_EQ(GetFileVersion(path), ++version);
    // Nothing happened since: the next frame sees no change.
    EXPECT_EQ(TakeFileChanges(), Strings{});
    EXPECT_EQ(GetFileVersion(path), version);
  }
}

TEST_F(FileWatchTest, OnlyWatchedNamesAreReportedUnderEverySpellingTheyWereOpenedBy) {
  const std::string path = folder_.File("shader.fx");
  const std::string other = folder_.File("shader.fx.swp");
  const std::string spelled = folder_.Path() + "/./shader.fx";
  Write(path, "a");
  Use(path);
  Use(spelled);
  Write(other, "editor's scratch file");
  EXPECT_EQ(TakeFileChanges(), Strings{});
  Write(path, "b");
  EXPECT_EQ(TakeFileChanges(), (Strings{spelled, path}));
  EXPECT_EQ(GetFileVersion(other), 0u);
}

TEST_F(FileWatchTest, AFileMissingWhenOpenedIsReportedWhenItAppears) {
  const std::string path = folder_.File("later.ksc");
  Use(path);  // refused: not there yet
  EXPECT_EQ(TakeFileChanges(), Strings{});
  Write(path, "scene");
  EXPECT_EQ(TakeFileChanges(), Strings{path});
  EXPECT_EQ(GetFileVersion(path), 1u);
}

TEST_F(FileWatchTest, AFileInAFolderThatDoesNotExistIsIgnored) {
  Use(folder_.File("no/such/folder/file.png"));
  EXPECT_EQ(TakeFileChanges(), Strings{});
}

// More events than the kernel queues are lost; the watch then takes every
// watched file for changed rather than miss one.
TEST_F(FileWatchTest, AnOverflowingQueueReportsEveryWatchedFile) {
  std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
  int queued = 0;
  if (!(limit >> queued) || queued > 100000) GTEST_SKIP() << "the kernel's queue is too long here";
  const std::string path = folder_.File("texture.png");
  Write(path, "a");
  Use(path);
  for (int i = 0; i <= queued; ++i) {
    // Each a new name: the kernel merges an event equal to the last queued.
    std::FILE* file = std::fopen(folder_.File("noise" + std::to_string(i)).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  EXPECT_EQ(TakeFileChanges(), Strings{path});
}

TEST(FileWatchDefault, NothingIsWatchedUntilAWatchIsInstalled) {
  TempFolder folder;
  const std::string path = folder.File("demo.dem");
  Write(path, "a");
  (void)RegularFile::Open(path, kAnyFile);
  Write(path, "b");
  EXPECT_EQ(TakeFileChanges(), Strings{});
  EXPECT_EQ(GetFileVersion(path), 0u);
}

TEST(FileWatchRecording, RecordsWatchedPathsAndReportsAnnouncedChangesOnce) {
  RecordingFileWatch watch;
  ScopedFileWatch scope(watch);
  ScopedRecordingServices services;
  TempFolder folder;
  (void)RegularFile::Open(folder.File("a.png"), kAnyFile);
  EXPECT_EQ(watch.watched.count(folder.File("a.png")), 1u);
  watch.Change("a.png");
  watch.Change("a.png");
  EXPECT_EQ(TakeFileChanges(), Strings{"a.png"});
  EXPECT_EQ(GetFileVersion("a.png"), 1u);
  EXPECT_EQ(TakeFileChanges(), Strings{});
}

TEST(ReloadFailureTitle, CarriesTheFirstLineOfEachFailureUntilAllAreCleared) {
  ScopedRecordingServices services;
  GetWindowTitle().Set("Zef 2005 Window");
  ShowReloadFailure("a.fx", "0:3(1): error: syntax error\nmore lines");
  EXPECT_EQ(services.windowTitle.Get(), "Zef 2005 Window - a.fx: 0:3(1): error: syntax error");
  ShowReloadFailure("b.fx", "error: b");
  EXPECT_EQ(services.windowTitle.Get(),
            "Zef 2005 Window - a.fx: 0:3(1): error: syntax error (and 1 more)");
  ClearReloadFailure("a.fx");
  EXPECT_EQ(services.windowTitle.Get(), "Zef 2005 Window - b.fx: error: b");
  ClearReloadFailure("b.fx");
  EXPECT_EQ(services.windowTitle.Get(), "Zef 2005 Window");
  // Clearing what is not failing leaves the title alone.
  const size_t sets = services.windowTitle.titles.size();
  ClearReloadFailure("b.fx");
  EXPECT_EQ(services.windowTitle.titles.size(), sets);
}

}  // namespace
}  // namespace Orka::Platform
