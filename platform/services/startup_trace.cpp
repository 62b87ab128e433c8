// The start-up trace (see platform/startup_trace.h).
#include "platform/startup_trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/services.h"

namespace Orka::Platform {

namespace {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the launcher's clock

struct TraceState {
  bool enabled = false;
  Clock::time_point origin;
};

const TraceState& State() {
  // Runs once, at the first call from any thread; later changes to the environment are not seen.
  static const TraceState state = [] {
    TraceState made;
    const char* value = std::getenv("MOSA_STARTUP_TRACE");
    made.enabled = value != nullptr;
    made.origin = Clock::now();
    if (made.enabled) {
      char* end = nullptr;
      const unsigned long long launched = std::strtoull(value, &end, 10);
      const Clock::time_point launch{std::chrono::nanoseconds(launched)};
      // Only a time shortly before now is a launch time; anything else (a
      // plain "1") makes the first line the origin.
      constexpr auto kLongestLaunch = std::chrono::minutes(1);
      // The whole value must be digits and lie in the past. A launch 2.5 s before this call makes
      // the first line read about 2500 ms.
      if (end != value && *end == '\0' && launch <= made.origin &&
          made.origin - launch < kLongestLaunch)
        made.origin = launch;
    }
    return made;
  }();
  return state;
}

// Kept apart from the const TraceState, and atomic because spans may end on other threads.
std::atomic<bool> g_ended{false};

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

void Write(const std::string& text) {
  char time[32];
  std::snprintf(time, sizeof time, "%8.1f ms  ", Milliseconds(Clock::now() - State().origin));
  DebugString("startup " + std::string(time) + text + "\n");
}

}  // namespace

bool StartupTraced() { return State().enabled && !g_ended.load(std::memory_order_relaxed); }

void TraceStartup(const std::string& milestone) {
  if (StartupTraced()) Write(milestone);
}

void TraceFirstFrame() {
  if (!StartupTraced()) return;
  Write("first frame");
  // Set after the line is written; milestones and spans that come later are dropped.
  g_ended = true;
}

StartupSpan::StartupSpan(std::string what) : traced_(StartupTraced()) {
  if (!traced_) return;
  what_ = std::move(what);
  start_ = Clock::now();
}

StartupSpan::~StartupSpan() {
  // A span begun untraced has no start time, and one that outlasts the first frame is not written.
  if (!traced_ || !StartupTraced()) return;
  char span[32];
  // The leading time is the span's end: work from 130.1 to 150.2 ms shows 150.2 and then +20.1.
  std::snprintf(span, sizeof span, "(+%6.1f ms) ", Milliseconds(Clock::now() - start_));
  Write(span + what_);
}

}  // namespace Orka::Platform
