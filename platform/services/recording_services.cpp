// Recording services and the scope that installs them.
#include "platform/services/recording_services.h"

namespace Orka::Platform {

namespace {
// Nothing is put between the parts, so {"a\n", "b"} gives "a\nb"; no recorded calls give an empty
// string.
std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += part;
  return out;
}
}  // namespace

std::string RecordingDebugOutput::DebugText() const { return Join(debug); }
std::string RecordingDebugOutput::PrintedText() const { return Join(printed); }

ScopedRecordingServices::ScopedRecordingServices() {
  // The slots keep plain pointers to these members, so they are valid only while this object
  // lives.
  SetTimer(&timer);
  SetMessageBoxes(&messageBoxes);
  SetDebugOutput(&debugOutput);
  SetCursors(&cursors);
  SetWindowTitle(&windowTitle);
  SetScreenInfo(&screenInfo);
  SetProcessLauncher(&processLauncher);
  SetProcessExit(&processExit);
}

ScopedRecordingServices::~ScopedRecordingServices() {
  // Null brings back the default, not a recorder installed earlier, so scopes do not nest.
  SetTimer(nullptr);
  SetMessageBoxes(nullptr);
  SetDebugOutput(nullptr);
  SetCursors(nullptr);
  SetWindowTitle(nullptr);
  SetScreenInfo(nullptr);
  SetProcessLauncher(nullptr);
  SetProcessExit(nullptr);
}

}  // namespace Orka::Platform
