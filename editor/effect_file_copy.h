// Mosa::CopyInstalledEffectFile: a new demo folder has no effect file, so
// while the editor runs, a shader effect that names "BasicShaders.fx" where
// the demo folder has nothing by that name gets a copy of the installed
// file there (the player draws with the installed file instead). The copy
// is the demo's own from then on: it can be edited, and is packed with it.
//
// CScopedEffectFileCopy installs the copy as the hook of
// Orka::Platform::EffectFilePath for its lifetime and says on the status
// line what it copied (or why it could not).
#pragma once

#include <filesystem>
#include <string>

#include "effects/effect_shader.h"

namespace Mosa {

class CStatusLine;

inline constexpr const char* kBasicShadersFile = CEffectShader::kDefaultFXFile;

// Copies the installed kBasicShadersFile (from the installed places after
// the demo folder, see platform/installed_files.h) to demoFolder / name
// when name is kBasicShadersFile and nothing by that name is there. said
// gets what happened: "Copied BasicShaders.fx from PLACE to the demo
// folder", or why nothing was copied (empty for another name). True when
// the file was copied.
bool CopyInstalledEffectFile(const std::string& name, const std::filesystem::path& demoFolder,
                             const std::filesystem::path& programFolder, std::string* said);

class CScopedEffectFileCopy {
 public:
  // programFolder: where the program is (the installed places follow from
  // it); the running executable's folder when empty.
  explicit CScopedEffectFileCopy(CStatusLine& line, std::filesystem::path programFolder = {});
  ~CScopedEffectFileCopy();
  CScopedEffectFileCopy(const CScopedEffectFileCopy&) = delete;
  CScopedEffectFileCopy& operator=(const CScopedEffectFileCopy&) = delete;
};

}  // namespace Mosa
