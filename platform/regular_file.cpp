// Regular files only, of a bounded size: stat before the open, fstat after.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/file_watch.h"
#include "platform/services.h"

namespace Orka::Platform {

namespace {

// What the file is instead of a regular file, for the refusal.
std::string_view TypeOf(mode_t mode) {
  if (S_ISDIR(mode)) return " (a folder)";
  if (S_ISFIFO(mode)) return " (a FIFO)";
  if (S_ISCHR(mode)) return " (a character device)";
  if (S_ISBLK(mode)) return " (a block device)";
  if (S_ISSOCK(mode)) return " (a socket)";
  return "";
}

// True when st is a regular file the kind accepts; otherwise says why not.
bool Acceptable(const struct stat& st, const std::string& path, const FileKind& kind,
                FileRefusal* refusal) {
  const std::string named = std::string(kind.name) + " " + path;
  if (!S_ISREG(st.st_mode)) {
    refusal->reason =
        named + " is not a regular file" + std::string(TypeOf(st.st_mode)) + "; not read";
    return false;
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kind.maxBytes) {
    refusal->reason = named + " is too large: " + std::to_string(st.st_size) + " bytes, at most " +
                      std::to_string(kind.maxBytes) + "; not read";
    return false;
  }
  return true;
}

// A file that is missing or out of reach: the text that names it, beside
// the reader's own message (which often names no file).
void Unopened(const std::string& path, const FileKind& kind, int error, FileRefusal* refusal) {
  refusal->reason =
      std::string(kind.name) + " " + path + " cannot be opened: " + std::strerror(error);
  refusal->missing = true;
}

}  // namespace

RegularFile RegularFile::Open(const std::string& path, const FileKind& kind) {
  FileRefusal refusal;
  RegularFile file = Open(path, kind, &refusal);
  if (!refusal.reason.empty()) ErrorString("ERROR: " + refusal.reason + "\n");
  return file;
}

RegularFile RegularFile::Open(const std::string& path, const FileKind& kind, FileRefusal* refusal) {
  *refusal = FileRefusal();
  // Watched whether or not it opens now: a missing file that appears later,
  // or a broken one that is fixed, is read again.
  GetFileWatch().Watch(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    Unopened(path, kind, errno, refusal);
    return {};
  }
  if (!Acceptable(st, path, kind, refusal)) return {};
  // Non-blocking, so that a FIFO put in the file's place since the stat
  // does not hold up the open; the fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    Unopened(path, kind, errno, refusal);
    return {};
  }
  RegularFile file(fd, 0);
  if (::fstat(fd, &st) != 0 || !Acceptable(st, path, kind, refusal)) return {};
  file.size_ = static_cast<uint64_t>(st.st_size);
  // Readers and the libraries they hand the descriptor to expect blocking reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return {};
  return file;
}

RegularFile::~RegularFile() { Close(); }

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void RegularFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

std::optional<std::string> RegularFile::ReadAll() {
  if (fd_ < 0) return std::nullopt;
  std::string bytes;
  try {
    bytes.resize(static_cast<size_t>(size_));
  } catch (const std::bad_alloc&) {  // within the kind's limit, yet more than memory holds
    return std::nullopt;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd_, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;  // the file shrank since it was opened
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

std::FILE* RegularFile::ReleaseAsStream() {
  if (fd_ < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd_, "rb");
  if (!stream) {
    Close();
    return nullptr;
  }
  fd_ = -1;
  size_ = 0;
  return stream;
}

std::optional<std::string> ReadRegularFile(const std::string& path, const FileKind& kind) {
  RegularFile file = RegularFile::Open(path, kind);
  if (!file.IsOpen()) return std::nullopt;
  std::optional<std::string> bytes = file.ReadAll();
  if (!bytes) {
    ErrorString("ERROR: " + std::string(kind.name) + " " + path + " cannot be read: " +
                std::strerror(errno) + "\n");
  }
  return bytes;
}

}  // namespace Orka::Platform
