// Building the demo package: the contents of the "demo" folder of the
// current folder packed into the password-protected archive
// "demo/moonpulse.bin" by the RAR archiver "rar", which must stand in the
// current folder. The editor waits until the archiver has ended; the window
// title tells that the build runs and how it ended.
//
// The archiver runs in the "demo" folder with the argument line
// "a -r -m5 moonpulse.bin *.*" (add every file, recursing into folders, with
// the strongest compression, into moonpulse.bin; the archiver expands the
// wildcard itself). The password goes in the environment variable RAR,
// which the archiver reads for default switches ("-hp" + password: encrypt
// file data and headers), and never in the argument vector, which every
// local user can read. The archiver's output goes to "moonpulse.log" in the
// current folder, beside the "demo" folder, so that the log is not packed.
#pragma once

#include <string>
#include <vector>

namespace Mosa {

struct DemoPackageSettings {
  static constexpr const char* kDefaultArchivePassword = "quillforge";
  // The environment variable that replaces the default password when set.
  static constexpr const char* kPasswordVariable = "MOSA_ARCHIVE_PASSWORD";

  // The password with which the archiver encrypts the archive's file data
  // and headers.
  std::string archivePassword = kDefaultArchivePassword;

  // The defaults, with the password from MOSA_ARCHIVE_PASSWORD when set.
  static DemoPackageSettings FromEnvironment();
};

// Fixed names, relative to the current folder.
inline constexpr const char* kArchiveFolder = "demo";
inline constexpr const char* kArchiveName = "moonpulse.bin";
inline constexpr const char* kArchiver = "rar";
inline constexpr const char* kArchiveLog = "moonpulse.log";
// Removed from the archive folder before packing.
inline constexpr const char* kStaleArchives[] = {"moonpulse.bin", "demo.zip"};

// The archiver's arguments after its name.
std::vector<std::string> ArchiverArguments();

// Removes the old archives, then runs the archiver and waits for it. The
// title reads "Building Demo.rar [This may take a while]..." while it runs
// and then "Demo built!", or "Demo build failed" with the exit code or the
// reason the archiver could not start. True when the archiver exited with 0.
bool BuildDemo(const DemoPackageSettings& settings);

}  // namespace Mosa
