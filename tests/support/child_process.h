// Child programs for end-to-end tests: the built mosa, the encoders, Xvfb.
// Programs are started directly with posix_spawn (never through a shell);
// their output can be captured and a time limit keeps a hung child from
// hanging the suite.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <string>
#include <vector>

namespace Mosa::Testing {

struct ChildOptions {
  std::string workDir;               // empty: the test's own folder
  std::vector<std::string> env;      // extra KEY=VALUE entries (override)
  std::vector<std::string> unsetEnv; // names removed from the environment
  bool capture = true;               // collect stdout and stderr
  double timeoutSeconds = 120.0;     // killed after this long
  // The child's file-size limit in bytes (the soft RLIMIT_FSIZE, set in
  // the child by prlimit before the program starts; the hard one stays, so
  // it can be raised again); 0 leaves it as it is.
  uint64_t fileSizeLimit = 0;
};

struct ChildOutcome {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // -1 when killed by a signal or not started
  std::string out, err;
};

// True when the program is found on PATH (or is an executable path).
bool HaveProgram(const std::string& name);

// The mosa executable of this build.
std::string MosaProgram();

// A running child. argv[0] is a path or a name looked up on PATH.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::vector<std::string>& argv, const ChildOptions& options = {});
  bool Running();
  // Waits for the end (killing the child after the time limit) and collects
  // its output.
  ChildOutcome Wait();
  void Kill();
  // What a capturing child has written so far, while it runs.
  std::string OutSoFar() const;
  std::string ErrSoFar() const;
  // Waits until the standard output so far holds text, for at most the
  // given time; false when the time ran out or the child ended first.
  bool WaitForOutput(const std::string& text, double seconds);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
  double timeoutSeconds_ = 120.0;
  std::string outPath_, errPath_, scratch_;
};

// Starts, waits, collects.
ChildOutcome RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// How many times what stands in text (overlapping matches counted).
int CountOccurrences(const std::string& text, const std::string& what);

// Runs argv with its output discarded; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv);

// A fresh folder under the system's temporary folder, removed with its
// contents by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// An X server of our own (Xvfb) for tests of the program in a real window.
// Available() is false when Xvfb is not installed or did not come up; tests
// then skip.
class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  bool Available() const { return !display_.empty(); }
  // ":N"
  const std::string& Display() const { return display_; }

 private:
  ChildProcess server_;
  std::string display_;
};

}  // namespace Mosa::Testing
