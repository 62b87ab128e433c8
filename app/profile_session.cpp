// A profiled run: the profiler, its CSV file and its summary.
#include "app/profile_session.h"

#include "platform/services.h"

namespace Orka::App {

namespace {

// The session the exit hook finishes; the hook is registered once.
CProfileSession* g_session = nullptr;
bool g_hookAdded = false;

}  // namespace

CProfileSession::~CProfileSession() {
  if (g_session == this) g_session = nullptr;
}

bool CProfileSession::Start(const std::string& csvPath, std::string* error) {
  if (!csv_.Open(csvPath, error)) return false;
  profiler_.AddSink(&csv_);
  profiler_.AddSink(&summary_);
  started_ = true;
  g_session = this;
  if (!g_hookAdded) {
    Platform::AddExitHook(&CProfileSession::FinishOnExit);
    g_hookAdded = true;
  }
  return true;
}

bool CProfileSession::Finish() {
  if (!started_ || finished_) return finishedWell_;
  finished_ = true;
  profiler_.Finish();
  std::string error;
  finishedWell_ = csv_.Close(&error);
  Platform::DebugString(summary_.Text());
  if (finishedWell_) {
    Platform::DebugString("Profile: " + std::to_string(csv_.RowsWritten()) + " rows in \"" +
                          csv_.Path() + "\"\n");
  } else {
    Platform::ErrorString("ERROR: " + error + "\n");
  }
  return finishedWell_;
}

bool CProfileSession::FinishOnExit() { return !g_session || g_session->Finish(); }

}  // namespace Orka::App
