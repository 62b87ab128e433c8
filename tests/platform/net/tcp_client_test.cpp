// The non-blocking TCP client: a name is looked up off the caller's thread
// and each of its addresses tried in turn (localhost may be ::1 first, with
// the server on 127.0.0.1 only), bytes go both ways, a refused port and a
// peer that closes end in kClosed with a reason, and no call waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/tcp_client.h"
#include "tests/support/sync_tracker.h"

namespace Orka::Platform {
namespace {

using State = TcpClient::State;
using Clock = std::chrono::steady_clock;

// Polls until the state is no longer kConnecting; each poll must return at once.
State PollOut(TcpClient& client) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    const auto before = Clock::now();
    const State state = client.Poll();
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(100)) << "a poll waited";
    if (state != State::kConnecting) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return State::kConnecting;
}

TEST(TcpClientTest, ConnectsByNameAndCarriesBytesBothWays) {
  Mosa::Testing::SyncTracker server;
  ASSERT_TRUE(server.Listening());
  TcpClient client;
  client.Connect("localhost", server.Port());
  // Queued before the connection is made, sent once it is.
  ASSERT_TRUE(client.Send("hello, synctracker!"));
  ASSERT_EQ(PollOut(client), State::kConnected) << client.Error();
  ASSERT_TRUE(server.Accept());  // reads the greeting, answers "hello, demo!"
  std::string in;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (in.size() < 12 && Clock::now() < deadline) {
    ASSERT_TRUE(client.Receive(&in, 5)) << client.Error();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(in, "hello, demo!");  // at most 5 bytes a call, all of them in the end

  server.Disconnect();
  bool open = true;
  for (int i = 0; i < 3000 && open; ++i) {
    open = client.Receive(&in, 64);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(open);
  EXPECT_EQ(client.GetState(), State::kClosed);
  EXPECT_FALSE(client.Error().empty());
  EXPECT_FALSE(client.Send("x"));
}

TEST(TcpClientTest, ARefusedPortEndsClosedWithTheReason) {
  uint16_t port = 0;
  {
    const Mosa::Testing::SyncTracker gone;
    port = gone.Port();
  }
  TcpClient client;
  client.Connect("127.0.0.1", port);
  EXPECT_EQ(PollOut(client), State::kClosed);
  EXPECT_NE(client.Error().find("refused"), std::string::npos) << client.Error();
}

}  // namespace
}  // namespace Orka::Platform
