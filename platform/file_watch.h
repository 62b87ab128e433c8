// Noticing that files the program reads change on disk, so that what was
// made from them (textures, scenes, shader effects, music, the document)
// can be made again while the demo runs.
//
// Every file opened through RegularFile is handed to the process-wide
// watch. Once per frame the frame glue takes what changed
// (TakeFileChanges); each change of a path counts up that path's version,
// and whoever made something from a file compares the version it made it
// at with GetFileVersion(path), so a holder that does not run in the frame
// of the change still sees it later. A burst of writes between two frames
// counts once.
//
// Watching is off until the program installs a system watch
// (CreateSystemFileWatch): tools and tests that only read files do not
// hold a kernel watch each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orka::Platform {

class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // Starts noticing changes of the file at path: written and closed,
  // renamed over (an editor's atomic save) or made anew. The file need not
  // exist yet; its folder must. Watching a path again changes nothing.
  virtual void Watch(const std::string& path) = 0;
  // The watched paths, spelled as given to Watch, that changed since the
  // last call; each once, in byte order.
  virtual std::vector<std::string> TakeChanges() = 0;
};

// The process-wide watch; by default one that notices nothing.
FileWatch& GetFileWatch();
void SetFileWatch(FileWatch* watch);

// The system's watch (inotify on the files' folders); null, after a line on
// the debug output, when the system gives none.
std::unique_ptr<FileWatch> CreateSystemFileWatch();

// Takes the watch's changes and counts them into the versions. Called once
// per frame; returns the paths that changed.
std::vector<std::string> TakeFileChanges();
// How many frames saw a change of path (spelled as it was opened); 0 before
// the first.
uint64_t GetFileVersion(const std::string& path);
// Forgets every version (tests).
void ResetFileVersions();

// Reloads that fail are shown in the window title until the file reloads
// again: the title then becomes what it was before the first failure.
// message may span lines; the title shows its first line.
void ShowReloadFailure(const std::string& path, const std::string& message);
void ClearReloadFailure(const std::string& path);

}  // namespace Orka::Platform
