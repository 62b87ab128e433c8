// The program's own files (the shaders, BasicShaders.fx) and where they are
// found. One order everywhere: the demo folder, then PREFIX/share/mosa (an
// installation: ../share/mosa from the folder of the executable), then the
// folder of the executable (a build tree, where the build copies them).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Orka::Platform {

// The folder of the running executable (from /proc/self/exe); empty, with
// the reason in error when given, when the system does not tell.
std::filesystem::path ProgramFolder(std::string* error = nullptr);

// Where an installation keeps the program's files: PREFIX/share/mosa for
// a program in PREFIX/bin (programFolder/../share/mosa). Empty when
// programFolder is.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& programFolder);

// The places looked at for a file of the program, in order: demoFolder
// (left out when empty), programFolder/../share/mosa, programFolder (both
// left out when programFolder is empty).
std::vector<std::filesystem::path> InstalledFilePlaces(const std::filesystem::path& demoFolder,
                                                       const std::filesystem::path& programFolder);

// The first place of InstalledFilePlaces holding an entry called name
// (a file, or a link to something that exists; whether the reader takes
// it is the reader's business). Nothing when no place has one.
std::optional<std::filesystem::path> FindInstalledFile(const std::string& name,
                                                       const std::filesystem::path& demoFolder,
                                                       const std::filesystem::path& programFolder);

// The path a shader effect compiles for the effect file it names: the name
// itself when something by that name exists, or when the name has a folder
// in it (a path the demo spells out is taken as spelled); a bare name that
// does not exist in the working folder (the demo folder) is looked up in
// the installed places. The name itself when no place has it, so that the
// failure names the file the demo names.
std::string EffectFilePath(const std::string& name);

// Called by EffectFilePath for a bare name that does not exist in the
// working folder at all (not for one that exists but is refused), before
// the installed places are looked at; a hook that returns true has made the
// file, which is then taken from the working folder. The editor uses it to
// give a new demo folder its own copy of the installed effect file. Null
// (the default) removes the hook.
using MissingEffectFileHook = bool (*)(const std::string& name);
void SetMissingEffectFileHook(MissingEffectFileHook hook);

}  // namespace Orka::Platform
