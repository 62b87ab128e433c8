// Start-up trace: where the time goes from launch to the first frame.
//
// With MOSA_STARTUP_TRACE set in the environment, every milestone and span
// of start-up is written to the debug output, one line each:
//   startup   123.4 ms  GL context
//   startup   150.2 ms  (+  20.1 ms) compile BasicShaders.fx
// The times count from the launch when the variable holds the launcher's
// CLOCK_MONOTONIC time in nanoseconds, taken less than a minute before
// (scripts/startup_time.py does so), else from the first line. The trace ends with the milestone "first frame";
// without the variable nothing is measured or written.
#pragma once

#include <chrono>
#include <string>

namespace Orka::Platform {

// True while start-up is traced (the variable is set, no first frame yet).
bool StartupTraced();

// Writes a milestone: the time now.
void TraceStartup(const std::string& milestone);

// Ends the trace with the milestone "first frame".
void TraceFirstFrame();

// A span of start-up work: written when it ends, with its duration. Spans
// may nest and may run on any thread.
class StartupSpan {
 public:
  explicit StartupSpan(std::string what);
  ~StartupSpan();
  StartupSpan(const StartupSpan&) = delete;
  StartupSpan& operator=(const StartupSpan&) = delete;

 private:
  std::string what_;
  bool traced_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace Orka::Platform
