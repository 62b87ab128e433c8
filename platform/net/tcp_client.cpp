// The non-blocking TCP client: the lookup on a thread, the connect and
// every transfer without waiting.
#include "platform/net/tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace Orka::Platform {

struct TcpClient::Lookup {
  struct Address {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = 0;
  };

  std::mutex mutex;
  bool done = false;
  std::vector<Address> addresses;
  std::string error;
  size_t next = 0;  // the address to try next (frame thread only)

  void Run(const std::string& host, uint16_t port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int result = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    std::vector<Address> addresses;
    for (addrinfo* a = found; a; a = a->ai_next) {
      if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
      Address entry;
      std::memcpy(&entry.address, a->ai_addr, a->ai_addrlen);
      entry.length = a->ai_addrlen;
      entry.family = a->ai_family;
      addresses.push_back(entry);
    }
    if (found) ::freeaddrinfo(found);
    std::lock_guard lock(mutex);
    this->addresses = std::move(addresses);
    if (result != 0) error = ::gai_strerror(result);
    done = true;
  }
};

TcpClient::TcpClient() = default;

TcpClient::~TcpClient() { Close(); }

void TcpClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  socketConnected_ = false;
  lookup_.reset();
  outgoing_.clear();
  state_ = State::kClosed;
}

void TcpClient::Fail(std::string why) {
  Close();
  error_ = std::move(why);
}

void TcpClient::Connect(const std::string& host, uint16_t port) {
  Close();
  error_.clear();
  host_ = host;
  port_ = port;
  state_ = State::kConnecting;
  lookup_ = std::make_shared<Lookup>();
  // A numeric address needs no name server and is taken at once; a name
  // is looked up on a thread, which keeps the lookup alive for as long as
  // it runs, should the client be gone by then.
  lookup_->Run(host, port, AI_NUMERICHOST | AI_NUMERICSERV);
  if (!lookup_->addresses.empty()) return;
  lookup_ = std::make_shared<Lookup>();
  std::thread([lookup = lookup_, host, port] { lookup->Run(host, port, AI_NUMERICSERV); })
      .detach();
}

bool TcpClient::StartConnect() {
  // The next address of the lookup; each refusal moves on to the one after.
  while (lookup_->next < lookup_->addresses.size()) {
    const Lookup::Address& target = lookup_->addresses[lookup_->next++];
    fd_ = ::socket(target.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      error_ = std::strerror(errno);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&target.address), target.length) == 0 ||
        errno == EINPROGRESS) {
      return true;
    }
    error_ = std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
  }
  return false;
}

TcpClient::State TcpClient::Poll() {
  if (state_ != State::kConnecting) return state_;
  if (fd_ < 0) {
    {
      std::lock_guard lock(lookup_->mutex);
      if (!lookup_->done) return state_;
      if (lookup_->addresses.empty()) {
        Fail("cannot look up " + host_ + ": " +
             (lookup_->error.empty() ? std::string("no address") : lookup_->error));
        return state_;
      }
    }
    if (!StartConnect()) {
      Fail(error_);
      return state_;
    }
  }
  pollfd watched{fd_, POLLOUT, 0};
  const int ready = ::poll(&watched, 1, 0);
  if (ready == 0) return state_;
  int error = 0;
  socklen_t length = sizeof error;
  if (ready < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) {
    // This address refused; the next one of the lookup may take it.
    ::close(fd_);
    fd_ = -1;
    error_ = std::strerror(error);
    if (!StartConnect()) Fail(error_);
    return state_;
  }
  socketConnected_ = true;
  state_ = State::kConnected;
  error_.clear();
  Flush();  // what was queued meanwhile
  return state_;
}

bool TcpClient::Flush() {
  while (!outgoing_.empty()) {
    const ssize_t sent = ::send(fd_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      if (errno == EINTR) continue;
      Fail(std::strerror(errno));
      return false;
    }
    outgoing_.erase(0, static_cast<size_t>(sent));
  }
  return true;
}

bool TcpClient::Send(std::string_view bytes) {
  if (state_ == State::kClosed) return false;
  outgoing_.append(bytes);
  if (!socketConnected_) return true;
  return Flush();
}

bool TcpClient::Receive(std::string* in, size_t maxBytes) {
  if (state_ != State::kConnected) return state_ != State::kClosed;
  if (!Flush()) return false;
  char buffer[4096];
  while (maxBytes > 0) {
    const ssize_t got = ::recv(fd_, buffer, std::min(sizeof buffer, maxBytes), 0);
    if (got > 0) {
      in->append(buffer, static_cast<size_t>(got));
      maxBytes -= static_cast<size_t>(got);
      continue;
    }
    if (got == 0) {
      Fail("the other end closed the connection");
      return false;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    if (errno == EINTR) continue;
    Fail(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace Orka::Platform
