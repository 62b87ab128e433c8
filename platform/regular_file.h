// Opening the files a document names (effect files, scene files, images,
// music) and the document itself. Only a regular file of a sane size is
// opened: a FIFO blocks in open() until some writer comes and a device
// such as /dev/zero never ends, so a name in a hostile or damaged document
// could otherwise hang the player or fill its memory.
//
// The kind of the file is looked at before anything opens it (stat), and
// looked at again on what was opened (fstat), so a file swapped for a FIFO
// in between still never blocks: the open itself does not wait.
//
// Every path opened here is handed to the file watch (platform/file_watch.h),
// whatever the outcome, so the files a demo uses are the files watched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace Orka::Platform {

// What a reader takes a file for: named in its refusals ("effect file",
// "scene file", ...), with the largest size the reader accepts. Each
// reader's kind is declared beside its interface.
struct FileKind {
  std::string_view name;
  uint64_t maxBytes;
};

// Why Open gave a closed object, for a reader that words the failure
// itself: the text of the line Open puts on the debug output, without the
// "ERROR: " before it and the line end ("model file X is not a regular
// file (a FIFO); not read"). Empty when the file opened.
struct FileRefusal {
  std::string reason;
  // The file could not be reached at all (no such file, or out of reach:
  // the look at it or the open failed), as against one refused for its
  // kind or size.
  bool missing = false;
};

// A regular file opened for reading, closed with the object.
class RegularFile {
 public:
  // Opens path when it names a regular file (a link to one will do) of at
  // most kind.maxBytes. A missing or unreadable file gives a closed object;
  // it, anything else that is no regular file (a folder, a device, a FIFO,
  // a socket), and a file over the limit are refused with one line on the
  // debug output naming the file and the reason, beside whatever message
  // the reader shows.
  static RegularFile Open(const std::string& path, const FileKind& kind);
  // The same, without the line: why the file was not opened is left in
  // *refusal (cleared when it opened).
  static RegularFile Open(const std::string& path, const FileKind& kind, FileRefusal* refusal);

  RegularFile() = default;
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The descriptor (at the start of the file once opened), still owned by
  // this object.
  int Descriptor() const { return fd_; }
  // The size when opened.
  uint64_t Size() const { return size_; }

  // The whole content, at most Size() bytes (a file that grows meanwhile is
  // cut there, one that shrinks gives what is left). Nothing when closed or
  // when a read fails. Reads from the current position.
  std::optional<std::string> ReadAll();
  // Hands the descriptor to a stdio stream that now owns it; this object
  // is closed afterwards. Null (and the descriptor closed) when no stream
  // could be made.
  std::FILE* ReleaseAsStream();

 private:
  explicit RegularFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  void Close();

  int fd_ = -1;
  uint64_t size_ = 0;
};

// RegularFile::Open and ReadAll in one: the bytes of a regular file of the
// kind, or nothing (refusals reported as by Open).
std::optional<std::string> ReadRegularFile(const std::string& path, const FileKind& kind);

}  // namespace Orka::Platform
