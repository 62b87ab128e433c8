// The program's command-line options. With none, the program plays full
// screen at the suggested size in the working folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orka::App {

struct CProgramOptions {
  bool help = false;
  bool listClasses = false;        // print the registered classes and end
  bool windowed = false;
  bool edit = false;               // the editor instead of the player
  uint32_t width = 0, height = 0;  // 0 x 0: the suggested back buffer
  std::string dir;                 // empty: stay in the working folder
  bool offscreen = false;          // headless, no window
  std::string renderDir;           // empty: play live
  std::string captureFile;         // an MP4 file instead of a render folder
  uint32_t fps = 0;                // offline rendering's frame rate
  uint32_t frames = 0;             // 0: until the demo ends
  std::string profileFile;         // CSV of every frame's times; empty: no profiling
  bool loop = false;               // "main" over: start again at 0
  double start = 0.0;              // seconds of demo time to begin at
  bool quiet = false;              // no "RD ..." trace of reading and writing
  bool verbose = false;            // diagnostics on standard error too
  bool sync = false;               // follow a sync tracker at syncAddress
  std::string syncAddress = "localhost:1338";
  // syncAddress taken apart, once --sync was read.
  std::string syncHost;
  uint16_t syncPort = 0;
  // The sync rows' rate; unset: the rate file's (or the default).
  std::optional<double> syncBpm;
  std::optional<uint32_t> syncRowsPerBeat;
};

// Parses the arguments after the program name. On failure returns false and
// sets *error to a one-line explanation.
bool ParseProgramOptions(const std::vector<std::string>& args, CProgramOptions* options,
                         std::string* error);

// Output paths given relative (--render, --capture, --profile) are made
// relative to folder, the one the command ran in, so that --dir changes
// where the demo is read from and not where its output goes.
void AnchorOutputPaths(CProgramOptions* options, const std::string& folder);

// The option list printed by --help and after an option error.
std::string ProgramUsage(const std::string& programName);

}  // namespace Orka::App
