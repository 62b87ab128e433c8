// Orka::App::CProfileSession: a run with `--profile FILE.csv`. It owns the
// effect profiler that times the player's frames, the CSV file its frames
// go to and the summary, which goes to standard error (the debug output)
// when the run ends, whether the main loop returns or the player ends the
// process when the demo is over.
#pragma once

#include <string>

#include "demo/effect_profiler.h"
#include "demo/profile_report.h"

namespace Orka::App {

class CProfileSession {
 public:
  CProfileSession() = default;
  ~CProfileSession();
  CProfileSession(const CProfileSession&) = delete;
  CProfileSession& operator=(const CProfileSession&) = delete;

  // Creates the CSV file (its header written) and makes this the session
  // the process finishes when it ends itself. False, with a one-line
  // reason in *error, when the file cannot be written.
  bool Start(const std::string& csvPath, std::string* error);
  Mosa::CEffectProfiler& Profiler() { return profiler_; }
  const Mosa::CProfileSummary& Summary() const { return summary_; }

  // Waits for the GPU times still out (on the current GL context), writes
  // the last rows, closes the file and prints the summary and the file's
  // name. Only the first call does anything. False when the file could not
  // be written whole, which is reported too.
  bool Finish();

 private:
  static bool FinishOnExit();

  Mosa::CEffectProfiler profiler_;
  Mosa::CProfileCsv csv_;
  Mosa::CProfileSummary summary_;
  bool started_ = false;
  bool finished_ = false;
  bool finishedWell_ = true;
};

}  // namespace Orka::App
