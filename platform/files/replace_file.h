// Replacing a file whole: the new contents are written beside it, flushed
// to disk and renamed over it, and the folder is flushed after the rename.
// A failure at any step, or a power loss, leaves either the old file or the
// whole new one under the name, never a cut or empty one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Orka::Platform {

// The system calls whose failure a replacement must survive; tests put
// failing ones in. Each returns 0 or -1 with errno set, as the system's.
struct FileReplaceCalls {
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;

  // The system's own.
  static FileReplaceCalls System();
};

// The partial file a replacement of path writes first.
std::string PartialFileOf(const std::string& path);

// Replaces the file at path with bytes. The bytes go to PartialFileOf(path)
// (whatever is there first is removed, never followed, and the file is
// made anew), which is flushed and renamed over path; then the folder is
// flushed, so that the rename itself outlives a power loss (a file system
// that cannot flush folders is taken at its word). False when any step
// fails; the partial file is gone then, and path holds what it held
// before, unless only the last flush failed: the new file is in place but
// may not be on disk yet. errno then says why the failing step failed (a
// full disk, the file-size limit).
bool ReplaceFile(const std::string& path, std::string_view bytes,
                 const FileReplaceCalls& calls = FileReplaceCalls::System());

}  // namespace Orka::Platform
