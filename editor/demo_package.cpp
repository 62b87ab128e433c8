// Building the demo package with the external archiver.
#include "editor/demo_package.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/services.h"

namespace Mosa {

namespace fs = std::filesystem;
namespace Platform = Orka::Platform;

namespace {

constexpr const char* kFailed = "Demo build failed";

void SetTitle(const std::string& title) { Platform::GetWindowTitle().Set(title); }

// Shows the failure in the title and returns false, so that a caller can end with "return
// Fail(...)". The reason is appended as it is, so it must bring its own separator, as in ": no
// folder" or " (exit 2)".
bool Fail(const std::string& reason) {
  SetTitle(std::string(kFailed) + reason);
  return false;
}

// Why a password cannot be handed to the archiver, or empty. The archiver
// asks for an empty one on a console nobody sees, and splits its variable
// at blanks, so a blank would cut the password short.
std::string PasswordProblem(const std::string& password) {
  if (password.empty()) return ": the archive password is empty";
  if (password.find_first_of(" \t\n\r\v\f") != std::string::npos)
    return ": the archive password must not contain blanks";
  return "";
}

}  // namespace

DemoPackageSettings DemoPackageSettings::FromEnvironment() {
  DemoPackageSettings settings;
  // An unset variable leaves the default password in place. One that is set but empty replaces it,
  // and BuildDemo then stops with the empty-password message.
  if (const char* password = std::getenv(kPasswordVariable)) settings.archivePassword = password;
  return settings;
}

std::vector<std::string> ArchiverArguments() { return {"a", "-r", "-m5", kArchiveName, "*.*"}; }

bool BuildDemo(const DemoPackageSettings& settings) {
  std::error_code ignored;
  // The old archives go first, because the mask *.* would pack demo.zip and the "a" command would
  // add to an existing moonpulse.bin. This also comes before the checks below, so a build that
  // fails there does not keep the previous archive. A file that is not there is no error.
  for (const char* stale : kStaleArchives) fs::remove(fs::path(kArchiveFolder) / stale, ignored);
  SetTitle("Building Demo.rar [This may take a while]...");

  std::error_code error;
  const fs::path current = fs::current_path(error);
  if (error) return Fail(": cannot read the current folder (" + error.message() + ")");
  const std::string problem = PasswordProblem(settings.archivePassword);
  if (!problem.empty()) return Fail(problem);
  const fs::path folder = current / kArchiveFolder;
  if (!fs::is_directory(folder, error)) return Fail(": no folder " + folder.string());

  Platform::LaunchRequest request;
  // The program and log paths are built from the current folder, because the archiver itself runs
  // inside the demo folder, where the bare names would point elsewhere.
  request.program = (current / kArchiver).string();
  request.args = ArchiverArguments();
  request.workDir = folder.string();
  request.environment = {"RAR=-hp" + settings.archivePassword};
  request.outputFile = (current / kArchiveLog).string();
  request.nullInput = true;
  const Platform::LaunchResult result = Platform::GetProcessLauncher().Run(request);
  // Only an exit with code 0 leaves the switch and reaches the success title.
  switch (result.status) {
    case Platform::LaunchResult::Status::kNotStarted:
      return Fail(": cannot start " + request.program + " (" + result.error + ")");
    case Platform::LaunchResult::Status::kSignalled:
      return Fail(" (signal " + std::to_string(result.code) + ")");
    case Platform::LaunchResult::Status::kExited:
      if (result.code != 0) return Fail(" (exit " + std::to_string(result.code) + ")");
      break;
  }
  SetTitle("Demo built!");
  return true;
}

}  // namespace Mosa
