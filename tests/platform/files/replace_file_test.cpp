// Replacing a file whole: the order of the flushes and the rename, what
// each of them sees, and what a failure at each step leaves behind. (The
// demo document's save covers links and folders in the way.)
#include "platform/files/replace_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/child_process.h"

namespace Orka::Platform {
namespace {

using Mosa::Testing::TempFolder;

std::string Contents(const std::string& path) {
  std::stringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// What one system call saw, in call order.
struct Seen {
  std::string call;   // "fsync" or "rename"
  bool folder = false;  // fsync: of a folder
  ino_t inode = 0;      // fsync: what was flushed
  off_t size = 0;       // fsync of a file: its size then
};

// The system's calls, with each call noted first; the call at failAt (in
// call order, from 0) fails with EIO instead.
FileReplaceCalls Noting(std::vector<Seen>& seen, int failAt = -1) {
  const FileReplaceCalls system = FileReplaceCalls::System();
  auto fails = [&seen, failAt] { return static_cast<int>(seen.size()) - 1 == failAt; };
  return FileReplaceCalls{
      [&seen, system, fails](int fd) {
        struct stat status {};
        ::fstat(fd, &status);
        seen.push_back({"fsync", S_ISDIR(status.st_mode), status.st_ino, status.st_size});
        if (fails()) {
          errno = EIO;
          return -1;
        }
        return system.fsync(fd);
      },
      [&seen, system, fails](const char* from, const char* to) {
        seen.push_back({"rename"});
        if (fails()) {
          errno = EIO;
          return -1;
        }
        return system.rename(from, to);
      }};
}

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_ino;
}

TEST(ReplaceFileTest, FlushesTheWholeFileBeforeTheRenameAndTheFolderAfter) {
  TempFolder folder;
  const std::string path = folder.File("demo.dem");
  std::ofstream(path, std::ios::binary) << "old";
  // Larger than one write of a pipe or a page, with zero bytes inside.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>(i);

  std::vector<Seen> seen;
  ASSERT_TRUE(ReplaceFile(path, bytes, Noting(seen)));
  EXPECT_EQ(Contents(path), bytes);
  EXPECT_FALSE(Exists(PartialFileOf(path)));

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].call, "fsync");
  EXPECT_FALSE(seen[0].folder);
  EXPECT_EQ(seen[0].inode, InodeOf(path));  // the file that now holds the name
  EXPECT_EQ(seen[0].size, static_cast<off_t>(bytes.size()));
  EXPECT_EQ(seen[1].call, "rename");
  EXPECT_EQ(seen[2].call, "fsync");
  EXPECT_TRUE(seen[2].folder);
  EXPECT_EQ(seen[2].inode, InodeOf(folder.Path()));
}

TEST(ReplaceFileTest, ANameWithoutAFolderFlushesTheWorkingFolder) {
  TempFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  std::vector<Seen> seen;
  const bool replaced = ReplaceFile("plain.dem", "bytes", Noting(seen));
  std::filesystem::current_path(before);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(Contents(folder.File("plain.dem")), "bytes");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[2].folder);
  EXPECT_EQ(seen[2].inode, InodeOf(folder.Path()));
}

// A failure before the rename leaves the old file as it was; one after it
// (the folder's flush) leaves the new file whole. Either way the save
// fails and no partial file stays.
TEST(ReplaceFileTest, AFailingFlushOrRenameFailsAndLeavesAWholeFile) {
  struct Case {
    const char* what;
    int failAt;
    const char* left;
  } cases[] = {
      {"the file's flush", 0, "old"},
      {"the rename", 1, "old"},
      {"the folder's flush", 2, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder.File("demo.dem");
    std::ofstream(path, std::ios::binary) << "old";
    std::vector<Seen> seen;
    EXPECT_FALSE(ReplaceFile(path, "new", Noting(seen, c.failAt)));
    EXPECT_EQ(Contents(path), c.left);
    EXPECT_FALSE(Exists(PartialFileOf(path)));
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.failAt + 1));  // nothing after the failure
  }
}

}  // namespace
}  // namespace Orka::Platform
