// A sync tracker for tests: a small server on 127.0.0.1 (an ephemeral port)
// that speaks the tracker protocol to the program under test, whether it
// runs in this process (polled by the test) or as a child. It accepts one
// demo at a time; the test sends keys, rows, pauses and saves, or any raw
// bytes, and reads what the demo asked for and the rows it told.
//
// Every wait polls with a deadline, so that a demo that never answers fails
// the test instead of hanging it. Pump is given to in-process tests: it
// runs the demo's frame between polls (nothing for a child program).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo/sync_track.h"

namespace Mosa::Testing {

class SyncTracker {
 public:
  // Listens on 127.0.0.1 at a port the system picks.
  SyncTracker();
  ~SyncTracker();
  SyncTracker(const SyncTracker&) = delete;
  SyncTracker& operator=(const SyncTracker&) = delete;

  bool Listening() const { return listener_ >= 0; }
  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  using Pump = std::function<void()>;
  // Waits for a demo to connect and greet; answers "hello, demo!" unless
  // greeting is false (the test answers itself). False after the deadline
  // or when the greeting is wrong.
  bool Accept(const Pump& pump = {}, double seconds = 30.0, bool greeting = true);
  bool Connected() const { return peer_ >= 0; }
  // Drops the demo (as a tracker that quits).
  void Disconnect();

  // Waits until the demo asked for count tracks on this connection; the
  // names asked, in order (fewer after the deadline).
  std::vector<std::string> WaitForTracks(size_t count, const Pump& pump = {}, double seconds = 30.0);
  // The index the demo gave name (its place among the tracks asked), or -1.
  int TrackIndex(const std::string& name) const;
  // Waits until the demo told a row that done(row) accepts; the row, or -1.
  int64_t WaitForRow(const std::function<bool(uint32_t)>& done, const Pump& pump = {},
                     double seconds = 30.0);
  // The rows the demo told so far, in order.
  const std::vector<uint32_t>& Rows() const { return rows_; }
  // Waits until the demo closed the connection; false after the deadline.
  bool WaitForClose(const Pump& pump = {}, double seconds = 30.0);

  // Sends to the demo; false when the connection is gone.
  bool SetKey(const std::string& track, const CSyncKey& key);
  bool DeleteKey(const std::string& track, uint32_t row);
  bool SetRow(uint32_t row);
  bool Pause(bool pause);
  bool SaveTracks();
  bool SendRaw(const std::string& bytes);

  // Reads what the demo sent so far (GET_TRACK and SET_ROW); false when it
  // closed the connection or sent something else.
  bool Poll();

 private:
  int listener_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
  std::string incoming_;
  std::vector<std::string> tracks_;
  std::vector<uint32_t> rows_;
  bool peerClosed_ = false;
};

// For in-process tests: runs pump until done() holds, for at most 3000
// rounds; whether done() holds then.
bool PumpUntil(const SyncTracker::Pump& pump, const std::function<bool()>& done);

}  // namespace Mosa::Testing
