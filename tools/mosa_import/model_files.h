// The files the model library reads for mosa-import: the model file and
// whatever it names (glTF buffers and pictures, OBJ material libraries,
// ...). Each goes through the checks of the program's own readers
// (platform/regular_file.h): only a regular file of at most kModelFile's
// size is opened, so a name that is a FIFO or a device, or a giant
// sparse file, is refused instead of blocking the import or filling the
// memory.
#pragma once

#include <assimp/IOSystem.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace Mosa::Import {

// Model files and the files they name: at most 512 MiB each, twice what a
// scene file may hold, while the model library holds several times a
// file's size in memory as it reads it.
inline constexpr Orka::Platform::FileKind kModelFile{"model file", uint64_t{512} << 20};

// Opens a model file or a file it names as a RegularFile of kModelFile.
// When it does not open, *why holds the refusal's line ("model file X is
// not a regular file (a FIFO); not read"), and *missing whether the file
// is just not there or out of reach.
Orka::Platform::RegularFile OpenModelFile(const std::string& path, std::string* why,
                                          bool* missing);

// Assimp's file system for one import. The importer that is handed it
// owns it.
class ModelFileSystem : public Assimp::IOSystem {
 public:
  bool Exists(const char* path) const override;
  char getOsSeparator() const override { return '/'; }
  // Opens for reading only; a file refused by the checks gives null, and
  // the reason is kept.
  Assimp::IOStream* Open(const char* path, const char* mode = "rb") override;
  void Close(Assimp::IOStream* stream) override;

  // Why files were not opened ("model file X is not a regular file (a
  // FIFO)"), one line each, in order.
  const std::vector<std::string>& Refusals() const { return refusals_; }

 private:
  std::vector<std::string> refusals_;
};

}  // namespace Mosa::Import
