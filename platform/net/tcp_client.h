// A TCP client that never blocks its caller: the frame loop polls it once
// a frame. The host name is looked up on a thread of its own (a name
// server may take seconds), the connection is made without waiting
// (a connect in progress is polled), and sends and receives take what the
// socket takes at that moment; bytes the socket does not take yet wait in
// the client and go with the next poll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Orka::Platform {

class TcpClient {
 public:
  enum class State {
    kClosed,      // nothing under way (at first, after Close, after a failure)
    kConnecting,  // looking the host up or connecting
    kConnected,
  };

  TcpClient();
  // Closes the socket; a lookup still running ends on its own.
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Starts connecting to host:port, closing what was open.
  void Connect(const std::string& host, uint16_t port);
  // Moves a connection under way on. kClosed after a failure, with Error()
  // saying why.
  State Poll();
  State GetState() const { return state_; }
  // Why the connection failed or ended (empty while all is well).
  const std::string& Error() const { return error_; }

  // Queues bytes to send and sends what the socket takes; false (and
  // closed) when the connection fails.
  bool Send(std::string_view bytes);
  // Appends to *in what has arrived, at most maxBytes. False (and closed)
  // when the peer closed the connection or it failed; bytes that arrived
  // before the end are appended all the same.
  bool Receive(std::string* in, size_t maxBytes);
  // Bytes queued and not yet taken by the socket.
  size_t Pending() const { return outgoing_.size(); }

  void Close();

 private:
  struct Lookup;
  void Fail(std::string why);
  bool StartConnect();
  bool Flush();

  State state_ = State::kClosed;
  std::string error_;
  std::string host_;
  uint16_t port_ = 0;
  std::shared_ptr<Lookup> lookup_;
  int fd_ = -1;
  bool socketConnected_ = false;
  std::string outgoing_;
};

}  // namespace Orka::Platform
