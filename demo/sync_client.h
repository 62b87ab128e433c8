// Mosa::CSyncClient: the demo's side of a connection to a sync tracker
// (the protocol: demo/sync_protocol.h). Polled once a frame, it never
// waits: it connects (again every second while nothing answers or after
// the connection is lost), greets the tracker, asks it for every track of
// the sync object (demo/sync.h) and for each one made later, applies the
// keys the tracker sets and deletes at once, follows its SET_ROW (a seek)
// and PAUSE through the clock it is given, tells it the row while the demo
// plays, and writes the track files on SAVE_TRACKS.
//
// Anything no tracker sends (an unknown command, a key for a track never
// asked for, an interpolation out of range) closes the connection with one
// line on the debug output; the demo plays on with the keys it has, and
// the client connects again. Nothing from the tracker sizes an allocation:
// no message is longer than 14 bytes, and at most 64 KiB are taken a frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/tcp_client.h"

namespace Mosa {

class CSync;

// The demo clock as the tracker moves it.
class ISyncClock {
 public:
  virtual double GetTime() const = 0;
  virtual bool IsPlaying() const = 0;
  // Moves the demo (and its music) to t seconds.
  virtual void Seek(double t) = 0;
  virtual void SetPlaying(bool playing) = 0;

 protected:
  ~ISyncClock() = default;
};

// "HOST:PORT", "HOST" (port 1338) or ":PORT" (localhost); "[::1]:1338" for
// an IPv6 address. False with *why for a port that is no number from 1 to
// 65535 or an empty host in brackets.
bool ParseSyncAddress(const std::string& text, std::string* host, uint16_t* port,
                      std::string* why);

class CSyncClient {
 public:
  enum class Status { kWaiting, kConnecting, kConnected, kLost };

  // A client of the sync object sync for the tracker at host:port; the
  // first Update connects.
  CSyncClient(CSync& sync, std::string host, uint16_t port);

  // One frame: moves the connection on, applies what the tracker sent and
  // tells it the row. nowMilliseconds is the millisecond timer.
  void Update(ISyncClock& clock, uint32_t nowMilliseconds);

  Status GetStatus() const { return status_; }
  // One line for the window title or a status line: "sync: connected to
  // localhost:1338", "sync: waiting for a tracker at localhost:1338",
  // "sync: lost localhost:1338 (why); retrying".
  std::string StatusText() const;
  // Changes every time StatusText does.
  uint64_t StatusVersion() const { return statusVersion_; }
  // The number of tracks asked for on this connection.
  size_t TracksAsked() const { return asked_; }
  const std::string& Address() const { return address_; }

  // How often a connection is tried while none is made.
  static constexpr uint32_t kRetryMilliseconds = 1000;
  // What one frame reads from the tracker at most.
  static constexpr size_t kReadPerFrame = 64 * 1024;

 private:
  void SetStatus(Status status, std::string why = {});
  // The connection ends: one line on the debug output, a retry in a second.
  void Drop(const std::string& why, uint32_t nowMilliseconds);
  void BeginSession(ISyncClock& clock);
  void AskNewTracks();
  // Applies every whole message in the buffer; false when one was malformed.
  bool ApplyMessages(ISyncClock& clock, std::string* why);

  CSync& sync_;
  std::string host_;
  uint16_t port_;
  std::string address_;
  Orka::Platform::TcpClient socket_;
  Status status_ = Status::kWaiting;
  std::string lostWhy_;
  uint64_t statusVersion_ = 0;
  bool greeted_ = false;     // the tracker's greeting is in
  bool hasNextAttempt_ = false;
  uint32_t nextAttempt_ = 0;
  size_t asked_ = 0;          // tracks asked for on this connection
  std::string incoming_;      // bytes not yet a whole message
  int64_t lastRow_ = -1;      // the row last told or heard
};

}  // namespace Mosa
