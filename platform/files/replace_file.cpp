// Replacing a file whole, with POSIX calls: O_EXCL creation of the partial
// file, fsync of the file and of its folder, rename.
#include "platform/files/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace Orka::Platform {

namespace {

// Writes all of bytes, through short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The folder that holds path, as a name open() takes.
std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// Flushes the folder's entries (the rename) to disk. A file system that
// cannot flush a folder says EINVAL; there is nothing more to do then.
bool FlushFolder(const std::string& folder, const FileReplaceCalls& calls) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = calls.fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return flushed;
}

// The partial file, written whole and flushed; false (and the file
// removed) when any step fails.
bool WritePartial(const std::string& partial, std::string_view bytes,
                  const FileReplaceCalls& calls) {
  // A link or anything else left by an earlier save goes first; O_EXCL
  // then refuses whatever appears in its place meanwhile.
  ::unlink(partial.c_str());
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
  if (fd < 0) return false;
  bool written = WriteAll(fd, bytes) && calls.fsync(fd) == 0;
  // close() can report a write that failed late (on network file systems).
  written = (::close(fd) == 0) && written;
  if (!written) {
    const int why = errno;  // the failure's, not the cleanup's
    ::unlink(partial.c_str());
    errno = why;
  }
  return written;
}

}  // namespace

FileReplaceCalls FileReplaceCalls::System() {
  return FileReplaceCalls{[](int fd) { return ::fsync(fd); },
                          [](const char* from, const char* to) { return std::rename(from, to); }};
}

std::string PartialFileOf(const std::string& path) { return path + ".saving"; }

bool ReplaceFile(const std::string& path, std::string_view bytes, const FileReplaceCalls& calls) {
  const std::string partial = PartialFileOf(path);
  if (!WritePartial(partial, bytes, calls)) return false;
  if (calls.rename(partial.c_str(), path.c_str()) != 0) {
    const int why = errno;
    ::unlink(partial.c_str());
    errno = why;
    return false;
  }
  return FlushFolder(FolderOf(path), calls);
}

}  // namespace Orka::Platform
