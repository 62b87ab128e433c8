// Recording stand-ins for every system service, for tests: a timer the test
// sets, message boxes, debug and print lines, cursors, titles and launches
// kept in order instead of reaching the system. ScopedRecordingServices
// installs one of each for a scope and restores the defaults afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services.h"

namespace Orka::Platform {

// A timer that moves only when told to.
class RecordingTimer : public Timer {
 public:
  uint32_t Milliseconds() override {
    ++reads_;
    return now_;
  }
  void Set(uint32_t milliseconds) { now_ = milliseconds; }
  void Advance(uint32_t milliseconds) { now_ += milliseconds; }  // wraps like the real one
  bool FixedStep() override { return fixedStep; }
  bool fixedStep = false;  // as an offline render's clock
  int Reads() const { return reads_; }

 private:
  uint32_t now_ = 0;
  int reads_ = 0;
};

struct ShownMessageBox {
  std::string text, caption;
  bool operator==(const ShownMessageBox&) const = default;
};

class RecordingMessageBoxes : public MessageBoxes {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    shown.push_back({text, caption});
  }
  std::vector<ShownMessageBox> shown;
};

class RecordingDebugOutput : public DebugOutput {
 public:
  void Debug(const std::string& text) override { debug.push_back(text); }
  void Print(const std::string& text) override { printed.push_back(text); }
  // Everything written to one stream, joined.
  std::string DebugText() const;
  std::string PrintedText() const;

  std::vector<std::string> debug;    // each Debug() call as given
  std::vector<std::string> printed;  // each Print() call as given
};

class RecordingCursors : public Cursors {
 public:
  void Set(CursorShape shape) override { shapes.push_back(shape); }
  // The last shape set, kArrow before any.
  CursorShape Current() const { return shapes.empty() ? CursorShape::kArrow : shapes.back(); }
  std::vector<CursorShape> shapes;
};

class RecordingWindowTitle : public WindowTitle {
 public:
  void Set(const std::string& title) override { titles.push_back(title); }
  // The last title set, empty before any.
  std::string Get() override { return titles.empty() ? std::string() : titles.back(); }
  std::vector<std::string> titles;
};

class RecordingScreenInfo : public ScreenInfo {
 public:
  int32_t DpiY() override { return dpiY; }
  int32_t dpiY = 96;
};

using Launch = LaunchRequest;

// Records launches and answers them with a chosen exit code, or as a start
// that failed when startError is set; nothing runs.
class RecordingProcessLauncher : public ProcessLauncher {
 public:
  LaunchResult Run(const LaunchRequest& request) override {
    launches.push_back(request);
    if (!startError.empty()) return {LaunchResult::Status::kNotStarted, -1, startError};
    return {LaunchResult::Status::kExited, exitCode, ""};
  }
  std::vector<Launch> launches;
  int exitCode = 0;
  std::string startError;
};

// Records exit requests and returns, so a test survives the program ending
// itself; callers must cope with Exit() returning.
class RecordingProcessExit : public ProcessExit {
 public:
  void Exit(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

// Installs a recorder for every service; the destructor restores the
// defaults. Not copyable: the slots point at its members.
class ScopedRecordingServices {
 public:
  ScopedRecordingServices();
  ~ScopedRecordingServices();
  ScopedRecordingServices(const ScopedRecordingServices&) = delete;
  ScopedRecordingServices& operator=(const ScopedRecordingServices&) = delete;

  RecordingTimer timer;
  RecordingMessageBoxes messageBoxes;
  RecordingDebugOutput debugOutput;
  RecordingCursors cursors;
  RecordingWindowTitle windowTitle;
  RecordingScreenInfo screenInfo;
  RecordingProcessLauncher processLauncher;
  RecordingProcessExit processExit;
};

}  // namespace Orka::Platform
