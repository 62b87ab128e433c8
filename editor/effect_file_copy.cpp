// The installed effect file copied into a demo folder that has none.
#include "editor/effect_file_copy.h"

#include <system_error>

#include "editor/status_line.h"
#include "platform/installed_files.h"
#include "platform/services.h"

namespace Mosa {

namespace fs = std::filesystem;
namespace Platform = Orka::Platform;

bool CopyInstalledEffectFile(const std::string& name, const fs::path& demoFolder,
                             const fs::path& programFolder, std::string* said) {
  said->clear();
  if (name != kBasicShadersFile) return false;
  const fs::path target = demoFolder / name;
  std::error_code failure;
  if (fs::symlink_status(target, failure).type() != fs::file_type::not_found) return false;
  // The installed places after the demo folder, which has no such file.
  const std::optional<fs::path> installed = Platform::FindInstalledFile(name, {}, programFolder);
  if (!installed) {
    *said = "No " + name + " in the demo folder, and none is installed";
    return false;
  }
  // copy_file refuses to replace anything that appeared meanwhile.
  if (!fs::copy_file(*installed, target, fs::copy_options::none, failure)) {
    *said = "Could not copy " + installed->string() + " to the demo folder: " + failure.message();
    return false;
  }
  *said = "Copied " + name + " from " + installed->parent_path().string() + " to the demo folder";
  return true;
}

namespace {

CStatusLine* copyLine = nullptr;
fs::path copyProgramFolder;

bool CopyWhenMissing(const std::string& name) {
  std::string said;
  const bool copied = CopyInstalledEffectFile(name, ".", copyProgramFolder, &said);
  if (said.empty()) return copied;
  if (copied) {
    Platform::DiagnosticString(said + "\n");
    if (copyLine) copyLine->Say(said);
  } else {
    Platform::ErrorString(said + "\n");
  }
  return copied;
}

}  // namespace

CScopedEffectFileCopy::CScopedEffectFileCopy(CStatusLine& line, fs::path programFolder) {
  copyLine = &line;
  copyProgramFolder = programFolder.empty() ? Platform::ProgramFolder() : std::move(programFolder);
  Platform::SetMissingEffectFileHook(&CopyWhenMissing);
}

CScopedEffectFileCopy::~CScopedEffectFileCopy() {
  Platform::SetMissingEffectFileHook(nullptr);
  copyLine = nullptr;
  copyProgramFolder.clear();
}

}  // namespace Mosa
