// Opening files a document names: regular files up to the kind's limit are
// read exactly; anything else is refused with one line that names the file
// and the reason, and a missing file quietly.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"
#include "tests/support/held_fifo.h"

namespace Orka::Platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr FileKind kTiny{"tiny file", 4};

class RegularFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder.File(name), std::ios::binary) << bytes;
  }
  const std::vector<std::string>& Debug() const { return services.debugOutput.debug; }

  ScopedRecordingServices services;
  Mosa::Testing::TempFolder folder;
};

TEST_F(RegularFileTest, ReadsRegularFilesUpToTheLimitExactly) {
  Write("empty", "");
  Write("four", std::string("\0\1\2\3", 4));
  std::filesystem::create_symlink(folder.File("four"), folder.File("link"));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""}, {"four", std::string("\0\1\2\3", 4)}, {"link", std::string("\0\1\2\3", 4)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadRegularFile(folder.File(c.name), kTiny), c.bytes);
  }
  EXPECT_THAT(Debug(), IsEmpty());
}

// The reader's own message often names no file: this line does.
TEST_F(RegularFileTest, AMissingFileIsNoFileAndItsLineNamesItAndWhy) {
  EXPECT_EQ(ReadRegularFile(folder.File("missing"), kTiny), std::nullopt);
  std::filesystem::create_symlink(folder.File("missing"), folder.File("dangling"));
  EXPECT_EQ(ReadRegularFile(folder.File("dangling"), kTiny), std::nullopt);
  EXPECT_THAT(Debug(), ElementsAre("ERROR: tiny file " + folder.File("missing") +
                                       " cannot be opened: No such file or directory\n",
                                   "ERROR: tiny file " + folder.File("dangling") +
                                       " cannot be opened: No such file or directory\n"));
}

// The FIFO holds a whole small file and its write end is held, so a reader
// that opened it anyway would read it rather than block.
TEST_F(RegularFileTest, RefusesWhatIsNoRegularFileOrTooLargeWithTheReason) {
  Mosa::Testing::HeldFifo fifo(folder.File("pipe"), std::chrono::seconds(3));
  ASSERT_TRUE(fifo.IsOpen());
  ASSERT_TRUE(fifo.Write("abc"));
  std::filesystem::create_symlink(fifo.Path(), folder.File("to_pipe"));
  Write("five", "12345");
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder.Path(), "is not a regular file (a folder)"},
      {fifo.Path(), "is not a regular file (a FIFO)"},
      {folder.File("to_pipe"), "is not a regular file (a FIFO)"},
      {"/dev/null", "is not a regular file (a character device)"},
      {"/dev/zero", "is not a regular file (a character device)"},
      {folder.File("five"), "is too large: 5 bytes, at most 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    services.debugOutput.debug.clear();
    EXPECT_FALSE(RegularFile::Open(c.path, kTiny).IsOpen());
    EXPECT_THAT(Debug(), ElementsAre("ERROR: tiny file " + c.path + " " + c.reason + "; not read\n"));
    // A reader that words the failure itself gets the same text, and no line.
    FileRefusal refusal;
    EXPECT_FALSE(RegularFile::Open(c.path, kTiny, &refusal).IsOpen());
    EXPECT_EQ(refusal.reason, "tiny file " + c.path + " " + c.reason + "; not read");
    EXPECT_FALSE(refusal.missing);
    EXPECT_EQ(Debug().size(), 1u);
  }
}

TEST_F(RegularFileTest, TheRefusalTellsAMissingFileAndIsClearedWhenTheFileOpens) {
  FileRefusal refusal;
  EXPECT_FALSE(RegularFile::Open(folder.File("missing"), kTiny, &refusal).IsOpen());
  EXPECT_EQ(refusal.reason,
            "tiny file " + folder.File("missing") + " cannot be opened: No such file or directory");
  EXPECT_TRUE(refusal.missing);
  Write("three", "xyz");
  EXPECT_TRUE(RegularFile::Open(folder.File("three"), kTiny, &refusal).IsOpen());
  EXPECT_EQ(refusal.reason, "");
  EXPECT_FALSE(refusal.missing);
  EXPECT_THAT(Debug(), IsEmpty());
}

// The limit looks at the size only: a sparse file over it is refused
// without a byte of it being read.
TEST_F(RegularFileTest, ASparseGiantIsRefusedBySize) {
  const std::string path = folder.File("giant");
  std::ofstream(path).close();
  std::filesystem::resize_file(path, uint64_t{1} << 40);
  constexpr FileKind kLarge{"large file", uint64_t{1} << 30};
  EXPECT_EQ(ReadRegularFile(path, kLarge), std::nullopt);
  EXPECT_THAT(Debug(), ElementsAre("ERROR: large file " + path + " is too large: 1099511627776 "
                                   "bytes, at most 1073741824; not read\n"));
}

// What readers hand their libraries: a blocking descriptor at the start,
// or a stream that owns it.
TEST_F(RegularFileTest, AnOpenedFileGivesItsDescriptorOrAStream) {
  Write("three", "xyz");
  RegularFile file = RegularFile::Open(folder.File("three"), kTiny);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 3u);
  EXPECT_EQ(::fcntl(file.Descriptor(), F_GETFL) & O_NONBLOCK, 0);
  std::FILE* stream = file.ReleaseAsStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(file.IsOpen());
  char bytes[4] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), 3u);
  EXPECT_STREQ(bytes, "xyz");
  std::fclose(stream);
  EXPECT_EQ(RegularFile().ReadAll(), std::nullopt);
  EXPECT_EQ(RegularFile().ReleaseAsStream(), nullptr);
}

}  // namespace
}  // namespace Orka::Platform
