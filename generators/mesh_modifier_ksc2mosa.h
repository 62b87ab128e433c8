// Mosa::CMeshModifierKSC2Mosa: the scene source. It builds its output from
// the model named "object" of the scene file "filename": the model's
// vertices as a triangle list and its animation track. It rebuilds only
// when one of the two names changes or the file changes on disk, and every
// scene file is read once per process, through a process-wide scene cache,
// and again each time it changes on disk.
#pragma once

#include <cstdint>
#include <string>

#include "generators/mesh_modifier.h"

namespace Orka::Objects {
class CSceneImpl;
}

namespace Mosa {

class CMeshModifierKSC2Mosa : public CMeshModifier<CMeshModifierKSC2Mosa> {
 public:
  static constexpr const char* kClassName = "Mosa::CMeshModifierKSC2Mosa";
  static constexpr const char* kDefaultFileName = "quartz.ksc";
  static constexpr const char* kDefaultObjectName = "Cylinder01";

  CMeshModifierKSC2Mosa();

  // Input is ignored. While both names stay those of the last build and
  // the file has not changed on disk, the last result is returned without
  // touching any file: the output, or the empty mesh when the model was
  // not on the file. A file that cannot be opened, or is not a regular
  // file, leaves the output as it was.
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry* input) override;
  // The scene file of the last build changed on disk since.
  bool FileChanged() const override;

  std::string builtFileName;    // names of the last build
  std::string builtObjectName;

 private:
  bool objectMissing_ = false;  // the last build found no such model
  uint64_t builtVersion_ = 0;   // of the file on disk at the last build
};

// The scene read from fileName: from the cache when it was read before,
// otherwise read now (the whole file into memory, then parsed) and cached.
// Null, and nothing cached, when the file cannot be opened or is not a
// regular file (a folder, a device, a FIFO). A file that ends early or is
// corrupt is cached with what could be read. A cached file that changed on
// disk since it was read is read again into the same object when it reads
// whole; otherwise (half written, removed) the scene of the last read
// stays.
const Orka::Objects::CSceneImpl* FindOrReadScene(const std::string& fileName);
// Forgets every cached scene (tests).
void ResetSceneCache();

}  // namespace Mosa
