// Assimp's files through RegularFile: refused names are kept as lines.
#include "tools/mosa_import/model_files.h"

#include <assimp/IOStream.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Mosa::Import {
namespace {

// A regular file opened for reading, read with pread at its own position.
class ModelFileStream : public Assimp::IOStream {
 public:
  explicit ModelFileStream(Orka::Platform::RegularFile file)
      : file_(std::move(file)), size_(file_.Size()) {}

  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0 || count == 0) return 0;
    // Whole elements only, as fread gives them.
    const size_t wanted = std::min<uint64_t>(count, (size_ - std::min(at_, size_)) / size);
    size_t done = 0;
    const size_t bytes = wanted * size;
    auto* out = static_cast<char*>(buffer);
    while (done < bytes) {
      const ssize_t got = ::pread(file_.Descriptor(), out + done, bytes - done,
                                  static_cast<off_t>(at_ + done));
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    at_ += done;
    return done / size;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    uint64_t target = 0;
    switch (origin) {
      case aiOrigin_SET: target = offset; break;
      case aiOrigin_CUR: target = at_ + offset; break;
      case aiOrigin_END: target = size_ - std::min<uint64_t>(offset, size_); break;
      default: return aiReturn_FAILURE;
    }
    if (target > size_) return aiReturn_FAILURE;
    at_ = target;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return static_cast<size_t>(at_); }
  size_t FileSize() const override { return static_cast<size_t>(size_); }
  void Flush() override {}

 private:
  Orka::Platform::RegularFile file_;
  uint64_t size_;
  uint64_t at_ = 0;
};

}  // namespace

Orka::Platform::RegularFile OpenModelFile(const std::string& path, std::string* why,
                                          bool* missing) {
  Orka::Platform::FileRefusal refusal;
  Orka::Platform::RegularFile file = Orka::Platform::RegularFile::Open(path, kModelFile, &refusal);
  if (!file.IsOpen()) {
    // "model file X is not a regular file (a FIFO); not read"
    *why = refusal.reason;
    *missing = why->empty() || refusal.missing;
    if (why->empty()) *why = "model file " + path + " cannot be read";
  }
  return file;
}

bool ModelFileSystem::Exists(const char* path) const {
  // Looked at, never opened: opening a FIFO to see whether it is there
  // would wait for a writer.
  struct stat st {};
  return path && ::stat(path, &st) == 0;
}

Assimp::IOStream* ModelFileSystem::Open(const char* path, const char* mode) {
  if (!path || !mode || std::strchr(mode, 'w') || std::strchr(mode, 'a') ||
      std::strchr(mode, '+')) {
    return nullptr;
  }
  std::string why;
  bool missing = false;
  Orka::Platform::RegularFile file = OpenModelFile(path, &why, &missing);
  if (!file.IsOpen()) {
    // A missing file is the library's to report: it looks for some files
    // under several names.
    if (!missing) refusals_.push_back(why);
    return nullptr;
  }
  return new ModelFileStream(std::move(file));
}

void ModelFileSystem::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace Mosa::Import
