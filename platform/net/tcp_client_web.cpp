// The web player's TCP client: a page cannot open TCP connections, so a
// connection fails at once with the reason, and the demo plays on with
// the tracks of its files.
#include "platform/net/tcp_client.h"

namespace Orka::Platform {

struct TcpClient::Lookup {};

TcpClient::TcpClient() = default;
TcpClient::~TcpClient() = default;

void TcpClient::Connect(const std::string& host, uint16_t port) {
  host_ = host;
  port_ = port;
  Fail("a web page cannot open TCP connections");
}

TcpClient::State TcpClient::Poll() { return state_; }

bool TcpClient::Send(std::string_view) { return false; }

bool TcpClient::Receive(std::string*, size_t) { return false; }

void TcpClient::Close() {
  state_ = State::kClosed;
  outgoing_.clear();
}

void TcpClient::Fail(std::string why) {
  Close();
  error_ = std::move(why);
}

}  // namespace Orka::Platform
