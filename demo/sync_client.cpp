// The tracker connection, one poll a frame.
#include "demo/sync_client.h"

#include <cmath>
#include <limits>

#include "demo/sync.h"
#include "demo/sync_protocol.h"
#include "platform/services.h"

namespace Mosa {

bool ParseSyncAddress(const std::string& text, std::string* host, uint16_t* port,
                      std::string* why) {
  std::string hostPart = text, portPart;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || close == 1) {
      *why = "\"" + text + "\" is no [IPv6 address]:PORT";
      return false;
    }
    hostPart = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') {
        *why = "\"" + text + "\" is no [IPv6 address]:PORT";
        return false;
      }
      portPart = text.substr(close + 2);
      if (portPart.empty()) portPart = "-";
    }
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    hostPart = text.substr(0, colon);
    portPart = text.substr(colon + 1);
    if (portPart.empty()) portPart = "-";
  }
  uint32_t value = kSyncDefaultPort;
  if (!portPart.empty()) {
    value = 0;
    bool digits = portPart.size() <= 5;
    for (const char c : portPart) digits = digits && c >= '0' && c <= '9';
    if (digits) value = static_cast<uint32_t>(std::stoul(portPart));
    if (!digits || value < 1 || value > 65535) {
      *why = "the port in \"" + text + "\" is no number from 1 to 65535";
      return false;
    }
  }
  *host = hostPart.empty() ? "localhost" : hostPart;
  *port = static_cast<uint16_t>(value);
  return true;
}

CSyncClient::CSyncClient(CSync& sync, std::string host, uint16_t port)
    : sync_(sync), host_(std::move(host)), port_(port) {
  address_ = (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" +
             std::to_string(port_);
}

std::string CSyncClient::StatusText() const {
  switch (status_) {
    case Status::kWaiting:
    case Status::kConnecting: return "sync: waiting for a tracker at " + address_;
    case Status::kConnected: return "sync: connected to " + address_;
    case Status::kLost: return "sync: lost the tracker at " + address_ + " (" + lostWhy_ + "); retrying";
  }
  return {};
}

void CSyncClient::SetStatus(Status status, std::string why) {
  if (status == status_ && why == lostWhy_) return;
  status_ = status;
  lostWhy_ = std::move(why);
  ++statusVersion_;
}

void CSyncClient::Drop(const std::string& why, uint32_t nowMilliseconds) {
  Orka::Platform::ErrorString("ERROR: sync tracker at " + address_ + ": " + why +
                              "; connection closed, the demo plays on with the keys it has\n");
  socket_.Close();
  incoming_.clear();
  greeted_ = false;
  asked_ = 0;
  hasNextAttempt_ = true;
  nextAttempt_ = nowMilliseconds + kRetryMilliseconds;
  SetStatus(Status::kLost, why);
}

void CSyncClient::BeginSession(ISyncClock& clock) {
  greeted_ = true;
  SetStatus(Status::kConnected);
  AskNewTracks();
  // The tracker's cursor starts where the demo is.
  const double row = std::floor(sync_.RowAt(clock.GetTime()));
  lastRow_ = row >= 0.0 && row <= std::numeric_limits<uint32_t>::max() ? static_cast<int64_t>(row) : 0;
  std::string message;
  AppendSetRow(message, static_cast<uint32_t>(lastRow_));
  socket_.Send(message);
}

void CSyncClient::AskNewTracks() {
  if (asked_ >= sync_.TrackCount()) return;
  std::string messages;
  for (; asked_ < sync_.TrackCount(); ++asked_) {
    // While connected the tracker holds the keys: what it sends replaces
    // what the file had.
    sync_.Track(asked_).Clear();
    AppendGetTrack(messages, sync_.TrackName(asked_));
  }
  socket_.Send(messages);
}

bool CSyncClient::ApplyMessages(ISyncClock& clock, std::string* why) {
  size_t at = 0;
  bool ok = true;
  while (at < incoming_.size()) {
    CSyncMessage message;
    size_t used = 0;
    const SyncParse parse =
        ParseSyncMessage(std::string_view(incoming_).substr(at), asked_, &message, &used, why);
    if (parse == SyncParse::kNeedMore) break;
    if (parse == SyncParse::kMalformed) {
      *why = "it sent " + *why;
      ok = false;
      break;
    }
    at += used;
    switch (message.command) {
      case SyncCommand::kSetKey:
        if (!sync_.Track(message.track).SetKey(message.key)) {
          *why = "it sent more than " + std::to_string(CSyncTrack::kMaxKeys) + " keys for track \"" +
                 sync_.TrackName(message.track) + "\"";
          ok = false;
        }
        break;
      case SyncCommand::kDeleteKey: sync_.Track(message.track).DeleteKey(message.row); break;
      case SyncCommand::kSetRow:
        clock.Seek(message.row / sync_.RowsPerSecond());
        lastRow_ = message.row;
        break;
      case SyncCommand::kPause: clock.SetPlaying(!message.pause); break;
      case SyncCommand::kSaveTracks: sync_.SaveTracks(); break;
      case SyncCommand::kGetTrack: break;
    }
    if (!ok) break;
  }
  incoming_.erase(0, at);
  return ok;
}

void CSyncClient::Update(ISyncClock& clock, uint32_t now) {
  using State = Orka::Platform::TcpClient::State;
  if (socket_.GetState() == State::kClosed) {
    if (hasNextAttempt_ && static_cast<int32_t>(now - nextAttempt_) < 0) return;
    hasNextAttempt_ = true;
    nextAttempt_ = now + kRetryMilliseconds;
    socket_.Connect(host_, port_);
    if (status_ != Status::kLost) SetStatus(Status::kConnecting);
  }
  if (socket_.GetState() == State::kConnecting) {
    const State state = socket_.Poll();
    if (state == State::kConnecting) return;
    if (state == State::kClosed) {
      // Nobody answers yet: tried again a second after this attempt began.
      if (status_ != Status::kLost) SetStatus(Status::kWaiting);
      return;
    }
    incoming_.clear();
    greeted_ = false;
    asked_ = 0;
    socket_.Send(kSyncClientGreeting);
  }

  // What arrived is used even when the connection then ended.
  const bool open = socket_.Receive(&incoming_, kReadPerFrame);
  const std::string ended = open ? std::string() : socket_.Error();
  if (!greeted_) {
    const size_t n = std::min(incoming_.size(), kSyncServerGreeting.size());
    if (incoming_.compare(0, n, kSyncServerGreeting.substr(0, n)) != 0) {
      Drop("it answered no \"hello, demo!\"", now);
      return;
    }
    if (n == kSyncServerGreeting.size()) {
      incoming_.erase(0, n);
      BeginSession(clock);
    }
  }
  if (greeted_) {
    AskNewTracks();
    std::string why;
    if (!ApplyMessages(clock, &why)) {
      Drop(why, now);
      return;
    }
  }
  if (!open) {
    if (!incoming_.empty()) {
      Drop("the connection ended inside a message (" + ended + ")", now);
    } else {
      Drop(greeted_ ? ended : "the connection ended before the greeting (" + ended + ")", now);
    }
    return;
  }

  // Playing, the tracker's cursor follows the demo row by row.
  if (greeted_ && clock.IsPlaying()) {
    const double row = std::floor(sync_.RowAt(clock.GetTime()));
    if (row >= 0.0 && row <= std::numeric_limits<uint32_t>::max() &&
        static_cast<int64_t>(row) != lastRow_) {
      lastRow_ = static_cast<int64_t>(row);
      std::string message;
      AppendSetRow(message, static_cast<uint32_t>(lastRow_));
      if (!socket_.Send(message)) Drop(socket_.Error(), now);
    }
  }
}

}  // namespace Mosa
