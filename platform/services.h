// System services: the millisecond timer, message boxes, the debug output,
// system cursors, the window title, screen metrics and launching external
// programs. Each service is one process-wide object; tests replace it with
// a recording one (Set...(&recorder)) and restore the default with
// Set...(nullptr).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orka::Platform {

// Milliseconds since some fixed start, wrapping at 2^32.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual uint32_t Milliseconds() = 0;
  // True when the clock moves by a fixed step per rendered frame (offline
  // rendering) instead of with the wall clock: whatever follows it, such as
  // a playing video, must then wait for its work instead of skipping it.
  virtual bool FixedStep() { return false; }
};

// Owner-less message boxes with one OK button. Blocks until dismissed.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void Show(const std::string& text, const std::string& caption) = 0;
};

// Diagnostics: Debug() is the debugger output (standard error), Print() the
// program's standard output (persistence traces). Each call is written as
// given, in one piece. Two kinds of debug text are told apart for whoever
// shows them to a user: Error() is a failure the user has to hear of (a file
// that does not open, a shader that does not compile, a reference whose
// target is gone); Diagnostic() is chatter meant for a developer (what was
// read, conversions nobody asked for). Both go to Debug() unless an output
// treats them on its own, so a recording of Debug() sees every message.
class DebugOutput {
 public:
  virtual ~DebugOutput() = default;
  virtual void Debug(const std::string& text) = 0;
  virtual void Print(const std::string& text) = 0;
  virtual void Error(const std::string& text) { Debug(text); }
  virtual void Diagnostic(const std::string& text) { Debug(text); }
};

enum class CursorShape { kArrow, kSizeWE, kSizeAll, kNone };

class Cursors {
 public:
  virtual ~Cursors() = default;
  virtual void Set(CursorShape shape) = 0;
};

class WindowTitle {
 public:
  virtual ~WindowTitle() = default;
  virtual void Set(const std::string& title) = 0;
  // The title shown now; empty without a window.
  virtual std::string Get() = 0;
};

class ScreenInfo {
 public:
  virtual ~ScreenInfo() = default;
  // Vertical dots per inch of the desktop (96 when unknown).
  virtual int32_t DpiY() = 0;
};

// What to start and with what around it. The program is a path, or a name
// looked up on PATH; args follow it as argv[1] onwards, passed literally
// (no shell: no wildcard, quote or variable has any meaning).
struct LaunchRequest {
  std::string program;
  std::vector<std::string> args;
  // Empty: the caller's current folder.
  std::string workDir;
  // NAME=VALUE entries added to the caller's environment; an entry replaces
  // the caller's variable of the same name. The environment of a process
  // is readable by its own user only, unlike its argument vector.
  std::vector<std::string> environment;
  // When set, standard output and standard error go to this file, created
  // or truncated; a relative name is taken from the caller's folder, not
  // from workDir.
  std::string outputFile;
  // Standard input reads nothing (/dev/null): a hidden program never waits
  // for a terminal.
  bool nullInput = false;
  bool operator==(const LaunchRequest&) const = default;
};

// How a launched program ended.
struct LaunchResult {
  enum class Status { kExited, kSignalled, kNotStarted };
  Status status = Status::kNotStarted;
  int code = -1;      // the exit code, or the signal's number
  std::string error;  // why it could not start (the system's text)
  bool Succeeded() const { return status == Status::kExited && code == 0; }
};

// Starts a program directly (never through a shell) and waits for it.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  virtual LaunchResult Run(const LaunchRequest& request) = 0;
  // Returns the program's exit code, or -1 when it could not be started or
  // did not exit normally. An empty workDir keeps the current folder.
  int RunAndWait(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workDir) {
    LaunchRequest request;
    request.program = program;
    request.args = args;
    request.workDir = workDir;
    const LaunchResult result = Run(request);
    return result.status == LaunchResult::Status::kExited ? result.code : -1;
  }
};

// Ends the process at once (the player does so when the demo is over).
// The default flushes the standard streams, runs the exit hooks (offline
// outputs finishing their files) and exits without unwinding; tests
// replace it to observe the request.
class ProcessExit {
 public:
  virtual ~ProcessExit() = default;
  virtual void Exit(int code) = 0;
};

Timer& GetTimer();
void SetTimer(Timer* timer);
MessageBoxes& GetMessageBoxes();
void SetMessageBoxes(MessageBoxes* boxes);
DebugOutput& GetDebugOutput();
void SetDebugOutput(DebugOutput* output);
Cursors& GetCursors();
void SetCursors(Cursors* cursors);
WindowTitle& GetWindowTitle();
void SetWindowTitle(WindowTitle* title);
ScreenInfo& GetScreenInfo();
void SetScreenInfo(ScreenInfo* info);
ProcessLauncher& GetProcessLauncher();
void SetProcessLauncher(ProcessLauncher* launcher);

ProcessExit& GetProcessExit();
void SetProcessExit(ProcessExit* exit);
// Registers work the default ProcessExit does before exiting, newest first.
// A hook returns false when its work failed; the exit code 0 then becomes 1.
void AddExitHook(bool (*hook)());

// Shorthands for the diagnostics streams.
inline void DebugString(const std::string& text) { GetDebugOutput().Debug(text); }
inline void PrintString(const std::string& text) { GetDebugOutput().Print(text); }
inline void ErrorString(const std::string& text) { GetDebugOutput().Error(text); }
inline void DiagnosticString(const std::string& text) { GetDebugOutput().Diagnostic(text); }

}  // namespace Orka::Platform
