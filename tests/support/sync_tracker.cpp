// The test tracker: one listening socket, one demo at a time.
#include "tests/support/sync_tracker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "demo/sync_protocol.h"

namespace Mosa::Testing {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineIn(double seconds) {
  return Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

void Breathe(const SyncTracker::Pump& pump) {
  if (pump)
    pump();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

SyncTracker::SyncTracker() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
}

SyncTracker::~SyncTracker() {
  Disconnect();
  if (listener_ >= 0) ::close(listener_);
}

void SyncTracker::Disconnect() {
  if (peer_ >= 0) ::close(peer_);
  peer_ = -1;
  incoming_.clear();
  tracks_.clear();
  peerClosed_ = false;
}

bool PumpUntil(const SyncTracker::Pump& pump, const std::function<bool()>& done) {
  for (int i = 0; i < 3000 && !done(); ++i) Breathe(pump);
  return done();
}

bool SyncTracker::Accept(const Pump& pump, double seconds, bool greeting) {
  Disconnect();
  rows_.clear();
  const auto deadline = DeadlineIn(seconds);
  while (peer_ < 0) {
    if (Clock::now() > deadline) return false;
    peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (peer_ < 0) Breathe(pump);
  }
  // The demo's greeting first.
  std::string hello;
  while (hello.size() < kSyncClientGreeting.size()) {
    if (Clock::now() > deadline) return false;
    char byte[32];
    const ssize_t got = ::recv(peer_, byte, kSyncClientGreeting.size() - hello.size(), 0);
    if (got > 0) {
      hello.append(byte, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      return false;
    } else {
      Breathe(pump);
    }
  }
  if (hello != kSyncClientGreeting) return false;
  return !greeting || SendRaw(std::string(kSyncServerGreeting));
}

bool SyncTracker::Poll() {
  if (peer_ < 0 || peerClosed_) return false;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(peer_, buffer, sizeof buffer, 0);
    if (got > 0) {
      incoming_.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got == 0) peerClosed_ = true;
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) peerClosed_ = true;
    break;
  }
  // GET_TRACK: 2, u32 length, name; SET_ROW: 3, u32 row.
  for (;;) {
    if (incoming_.empty()) break;
    const auto command = static_cast<uint8_t>(incoming_[0]);
    if (command == static_cast<uint8_t>(SyncCommand::kGetTrack)) {
      if (incoming_.size() < 5) break;
      const uint32_t length = LoadU32BigEndian(incoming_.data() + 1);
      if (length > 4096) return false;
      if (incoming_.size() < 5 + length) break;
      tracks_.push_back(incoming_.substr(5, length));
      incoming_.erase(0, 5 + length);
    } else if (command == static_cast<uint8_t>(SyncCommand::kSetRow)) {
      if (incoming_.size() < 5) break;
      rows_.push_back(LoadU32BigEndian(incoming_.data() + 1));
      incoming_.erase(0, 5);
    } else {
      return false;
    }
  }
  return !peerClosed_;
}

std::vector<std::string> SyncTracker::WaitForTracks(size_t count, const Pump& pump, double seconds) {
  const auto deadline = DeadlineIn(seconds);
  while (tracks_.size() < count && Clock::now() < deadline) {
    if (!Poll()) break;
    if (tracks_.size() < count) Breathe(pump);
  }
  return tracks_;
}

int SyncTracker::TrackIndex(const std::string& name) const {
  const auto found = std::find(tracks_.begin(), tracks_.end(), name);
  return found == tracks_.end() ? -1 : static_cast<int>(found - tracks_.begin());
}

int64_t SyncTracker::WaitForRow(const std::function<bool(uint32_t)>& done, const Pump& pump,
                                double seconds) {
  const auto deadline = DeadlineIn(seconds);
  size_t seen = 0;
  while (Clock::now() < deadline) {
    const bool open = Poll();
    for (; seen < rows_.size(); ++seen) {
      if (done(rows_[seen])) return rows_[seen];
    }
    if (!open) break;
    Breathe(pump);
  }
  return -1;
}

bool SyncTracker::WaitForClose(const Pump& pump, double seconds) {
  const auto deadline = DeadlineIn(seconds);
  while (Clock::now() < deadline) {
    Poll();
    if (peerClosed_) return true;
    Breathe(pump);
  }
  return false;
}

bool SyncTracker::SendRaw(const std::string& bytes) {
  if (peer_ < 0) return false;
  size_t sent = 0;
  const auto deadline = DeadlineIn(10.0);
  while (sent < bytes.size()) {
    const ssize_t n = ::send(peer_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      return false;
    }
  }
  return true;
}

bool SyncTracker::SetKey(const std::string& track, const CSyncKey& key) {
  const int index = TrackIndex(track);
  if (index < 0) return false;
  std::string message;
  AppendSetKey(message, static_cast<uint32_t>(index), key);
  return SendRaw(message);
}

bool SyncTracker::DeleteKey(const std::string& track, uint32_t row) {
  const int index = TrackIndex(track);
  if (index < 0) return false;
  std::string message;
  AppendDeleteKey(message, static_cast<uint32_t>(index), row);
  return SendRaw(message);
}

bool SyncTracker::SetRow(uint32_t row) {
  std::string message;
  AppendSetRow(message, row);
  return SendRaw(message);
}

bool SyncTracker::Pause(bool pause) {
  std::string message;
  AppendPause(message, pause);
  return SendRaw(message);
}

bool SyncTracker::SaveTracks() {
  std::string message;
  AppendSaveTracks(message);
  return SendRaw(message);
}

}  // namespace Mosa::Testing
