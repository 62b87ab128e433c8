// Where the program's own files are found (platform/installed_files.h).
#include "platform/installed_files.h"

#include <set>
#include <system_error>

#include "platform/services.h"

namespace Orka::Platform {

namespace fs = std::filesystem;

fs::path ProgramFolder(std::string* error) {
  std::error_code failure;
  const fs::path program = fs::read_symlink("/proc/self/exe", failure);
  if (failure) {
    if (error) *error = "cannot tell where the program is (" + failure.message() + ")";
    return {};
  }
  return program.parent_path();
}

fs::path InstalledDataFolder(const fs::path& programFolder) {
  if (programFolder.empty()) return {};
  return (programFolder / ".." / "share" / "mosa").lexically_normal();
}

std::vector<fs::path> InstalledFilePlaces(const fs::path& demoFolder, const fs::path& programFolder) {
  std::vector<fs::path> places;
  if (!demoFolder.empty()) places.push_back(demoFolder);
  if (!programFolder.empty()) {
    places.push_back(InstalledDataFolder(programFolder));
    places.push_back(programFolder);
  }
  return places;
}

std::optional<fs::path> FindInstalledFile(const std::string& name, const fs::path& demoFolder,
                                          const fs::path& programFolder) {
  for (const fs::path& place : InstalledFilePlaces(demoFolder, programFolder)) {
    std::error_code failure;
    const fs::path candidate = place / name;
    // exists() follows links: a dangling link counts as no file.
    if (fs::exists(candidate, failure)) return candidate;
  }
  return std::nullopt;
}

namespace {
MissingEffectFileHook missingEffectFileHook = nullptr;
}  // namespace

void SetMissingEffectFileHook(MissingEffectFileHook hook) { missingEffectFileHook = hook; }

std::string EffectFilePath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  std::error_code failure;
  // Something is there (the reader refuses it if it is no regular file),
  // or the folder cannot be looked into: the reader says why.
  if (fs::status(name, failure).type() != fs::file_type::not_found) return name;
  if (missingEffectFileHook && missingEffectFileHook(name)) return name;
  // Looked up once: the executable does not move while it runs.
  static const fs::path programFolder = ProgramFolder();
  const std::optional<fs::path> found = FindInstalledFile(name, ".", programFolder);
  if (!found || *found == fs::path(".") / name) return name;
  static std::set<std::string> told;
  if (told.insert(name).second)
    DebugString("effect file " + name + " is not in the demo folder; using " + found->string() + "\n");
  return found->string();
}

}  // namespace Orka::Platform
