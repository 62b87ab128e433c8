// The tracker connection over real sockets, against the test tracker on
// 127.0.0.1: the greeting, the tracks asked, keys set and deleted, seeks,
// pauses, rows told while playing, saves, a lost tracker retried each
// second; and everything a tracker never sends, as a table: each closes
// the connection with one line and leaves the keys as they were. The
// message parser is checked on its own first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "demo/sync.h"
#include "demo/sync_client.h"
#include "demo/sync_protocol.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/sync_tracker.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes += static_cast<char>(v);
  return bytes;
}

struct ParseCase {
  const char* what;
  std::string bytes;
  SyncParse result;
  size_t used;
  const char* why;
};

TEST(SyncProtocolTest, MessagesAreWholePartialOrMalformed) {
  const ParseCase cases[] = {
      {"nothing", "", SyncParse::kNeedMore, 0, ""},
      {"SET_KEY", Bytes({0, 0, 0, 0, 1, 0, 0, 0, 16, 0x3f, 0x80, 0, 0, 2}), SyncParse::kMessage, 14, ""},
      {"SET_KEY cut", Bytes({0, 0, 0, 0, 1, 0, 0, 0, 16, 0x3f}), SyncParse::kNeedMore, 0, ""},
      {"DELETE_KEY", Bytes({1, 0, 0, 0, 0, 0, 0, 1, 0}), SyncParse::kMessage, 9, ""},
      {"SET_ROW", Bytes({3, 0, 0, 1, 2, 9}), SyncParse::kMessage, 5, ""},
      {"PAUSE", Bytes({4, 1}), SyncParse::kMessage, 2, ""},
      {"PAUSE cut", Bytes({4}), SyncParse::kNeedMore, 0, ""},
      {"SAVE_TRACKS", Bytes({5, 5}), SyncParse::kMessage, 1, ""},
      {"an unknown command", Bytes({7}), SyncParse::kMalformed, 0, "unknown command 7"},
      {"a GET_TRACK of 0xFFFFFFFF bytes", Bytes({2, 0xff, 0xff, 0xff, 0xff}), SyncParse::kMalformed, 0,
       "GET_TRACK"},
      {"a track never asked", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0}), SyncParse::kMalformed, 0, "track 2"},
      {"an interpolation out of range", Bytes({0, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 0, 4}),
       SyncParse::kMalformed, 0, "interpolation 4"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSyncMessage message;
    size_t used = 0;
    std::string why;
    EXPECT_EQ(ParseSyncMessage(c.bytes, 2, &message, &used, &why), c.result);
    if (c.result == SyncParse::kMessage) {
      EXPECT_EQ(used, c.used);
    }
    if (c.result == SyncParse::kMalformed) {
      EXPECT_THAT(why, HasSubstr(c.why));
    }
  }
  CSyncMessage key;
  size_t used = 0;
  ASSERT_EQ(ParseSyncMessage(cases[1].bytes, 2, &key, &used, nullptr), SyncParse::kMessage);
  EXPECT_EQ(key.track, 1u);
  EXPECT_EQ(key.key, (CSyncKey{16, 1.0f, SyncInterpolation::kSmooth}));
  // What the demo sends.
  std::string sent;
  AppendGetTrack(sent, "ab");
  AppendSetRow(sent, 258);
  EXPECT_EQ(sent, Bytes({2, 0, 0, 0, 2, 'a', 'b', 3, 0, 0, 1, 2}));
}

struct AddressCase {
  const char* text;
  bool ok;
  const char* host;
  uint16_t port;
};

TEST(SyncProtocolTest, AddressesAreHostAndPort) {
  const AddressCase cases[] = {
      {"localhost:1338", true, "localhost", 1338}, {"10.0.0.2:9000", true, "10.0.0.2", 9000},
      {"tracker", true, "tracker", 1338},          {":4000", true, "localhost", 4000},
      {"[::1]:77", true, "::1", 77},               {"[::1]", true, "::1", 1338},
      {"host:0", false, "", 0},                    {"host:65536", false, "", 0},
      {"host:", false, "", 0},                     {"host:12a", false, "", 0},
      {"[]:1", false, "", 0},                      {"[::1]x", false, "", 0},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string host, why;
    uint16_t port = 0;
    ASSERT_EQ(ParseSyncAddress(c.text, &host, &port, &why), c.ok) << why;
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
}

// The clock the tracker moves, as the player's would.
class TestClock : public ISyncClock {
 public:
  double GetTime() const override { return time; }
  bool IsPlaying() const override { return playing; }
  void Seek(double t) override { time = t; seeks.push_back(t); }
  void SetPlaying(bool p) override { playing = p; }

  double time = 0.0;
  bool playing = false;
  std::vector<double> seeks;
};

class SyncClientTest : public DemoModelFixture {
 protected:
  SyncClientTest() {
    GetSync().Reset();
    GetSync().SetRate(CSyncRate{120.0, 8});  // 16 rows a second
    GetSync().AddTrack("cam:x");
    GetSync().AddTrack("fade");
    previous_ = ::getcwd(nullptr, 0);
    EXPECT_EQ(::chdir(folder.Path().c_str()), 0);
    client = std::make_unique<CSyncClient>(GetSync(), "127.0.0.1", tracker.Port());
    pump = [this] {
      services.timer.Advance(10);
      client->Update(clock, services.timer.Milliseconds());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
  ~SyncClientTest() override {
    client.reset();
    EXPECT_EQ(::chdir(previous_), 0);
    std::free(previous_);
    GetSync().Reset();
  }

  // Accepts the client and waits for its two tracks.
  void Connect() {
    ASSERT_TRUE(tracker.Listening());
    ASSERT_TRUE(tracker.Accept(pump));
    ASSERT_THAT(tracker.WaitForTracks(2, pump), ElementsAre("cam:x", "fade"));
    ASSERT_EQ(client->GetStatus(), CSyncClient::Status::kConnected);
  }

  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : services.debugOutput.debug) {
      if (line.find("ERROR") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  TempFolder folder;
  SyncTracker tracker;
  TestClock clock;
  std::unique_ptr<CSyncClient> client;
  SyncTracker::Pump pump;

 private:
  char* previous_ = nullptr;
};

TEST_F(SyncClientTest, TheTrackerSetsKeysSeeksPausesAndSaves) {
  // File keys are the tracker's to replace once it is asked.
  ASSERT_TRUE(GetSync().Track(0).SetKey({0, 9.0f}));
  Connect();
  EXPECT_TRUE(GetSync().Track(0).Keys().empty());
  EXPECT_THAT(client->StatusText(), HasSubstr("connected to 127.0.0.1:"));
  // The tracker's cursor starts at the demo's row.
  EXPECT_EQ(tracker.WaitForRow([](uint32_t row) { return row == 0; }, pump), 0);

  CSync& sync = GetSync();
  ASSERT_TRUE(tracker.SetKey("cam:x", {0, 1.0f, SyncInterpolation::kLinear}));
  ASSERT_TRUE(tracker.SetKey("cam:x", {16, 3.0f, SyncInterpolation::kStep}));
  ASSERT_TRUE(tracker.SetKey("fade", {4, 0.5f, SyncInterpolation::kRamp}));
  ASSERT_TRUE(PumpUntil(
      pump, [&] { return sync.Track(0).Keys().size() == 2 && sync.Track(1).Keys().size() == 1; }));
  EXPECT_FLOAT_EQ(sync.Track(0).GetValue(8.0), 2.0f);
  ASSERT_TRUE(tracker.DeleteKey("cam:x", 16));
  ASSERT_TRUE(PumpUntil(pump, [&] { return sync.Track(0).Keys().size() == 1; }));

  // SET_ROW seeks: row 32 is 2 s.
  ASSERT_TRUE(tracker.SetRow(32));
  ASSERT_TRUE(PumpUntil(pump, [&] { return !clock.seeks.empty(); }));
  EXPECT_DOUBLE_EQ(clock.time, 2.0);
  // PAUSE 0 plays; the demo tells each new row while it plays.
  ASSERT_TRUE(tracker.Pause(false));
  ASSERT_TRUE(PumpUntil(pump, [&] { return clock.playing; }));
  clock.time = 2.5;  // row 40
  EXPECT_EQ(tracker.WaitForRow([](uint32_t row) { return row == 40; }, pump), 40);
  const size_t told = tracker.Rows().size();
  for (int i = 0; i < 20; ++i) pump();  // the same row is not told twice
  tracker.Poll();
  EXPECT_EQ(tracker.Rows().size(), told);
  ASSERT_TRUE(tracker.Pause(true));
  ASSERT_TRUE(PumpUntil(pump, [&] { return !clock.playing; }));
  clock.time = 3.0;
  for (int i = 0; i < 20; ++i) pump();  // paused: no rows
  tracker.Poll();
  EXPECT_EQ(tracker.Rows().size(), told);

  // SAVE_TRACKS writes both files.
  ASSERT_TRUE(tracker.SaveTracks());
  CSyncTrack saved;
  ASSERT_TRUE(
      PumpUntil(pump, [&] { return ReadSyncTrackFile(SyncTrackFileName("fade"), &saved); }));
  EXPECT_EQ(saved.Keys(), sync.Track(1).Keys());
  ASSERT_TRUE(ReadSyncTrackFile("sync_cam-3ax.track", &saved));
  EXPECT_EQ(saved.Keys(), sync.Track(0).Keys());
  EXPECT_THAT(ErrorLines(), ::testing::IsEmpty());
}

TEST_F(SyncClientTest, ALostTrackerIsRetriedEverySecondAndTheKeysStay) {
  // Nobody answers at first: the client waits and tries again.
  uint16_t unused = 0;
  {
    const SyncTracker closed;  // a port nobody listens on once it is gone
    unused = closed.Port();
  }
  client = std::make_unique<CSyncClient>(GetSync(), "127.0.0.1", unused);
  for (int i = 0; i < 30; ++i) pump();
  EXPECT_THAT(client->StatusText(), HasSubstr("waiting for a tracker at 127.0.0.1:"));
  EXPECT_THAT(ErrorLines(), ::testing::IsEmpty());  // no line per attempt

  client = std::make_unique<CSyncClient>(GetSync(), "127.0.0.1", tracker.Port());
  Connect();
  ASSERT_TRUE(tracker.SetKey("fade", {0, 0.25f}));
  ASSERT_TRUE(PumpUntil(pump, [&] { return !GetSync().Track(1).Keys().empty(); }));
  tracker.Disconnect();
  ASSERT_TRUE(PumpUntil(pump, [&] { return client->GetStatus() == CSyncClient::Status::kLost; }));
  EXPECT_THAT(client->StatusText(), HasSubstr("lost the tracker"));
  EXPECT_EQ(GetSync().Track(1).GetValue(0.0), 0.25f);
  EXPECT_EQ(ErrorLines().size(), 1u);

  // Back within about a second of the demo's timer, asking for the tracks again.
  const uint32_t lostAt = services.timer.Milliseconds();
  ASSERT_TRUE(tracker.Accept(pump));
  EXPECT_GE(services.timer.Milliseconds() - lostAt, 900u);
  EXPECT_LE(services.timer.Milliseconds() - lostAt, 3000u);
  EXPECT_THAT(tracker.WaitForTracks(2, pump), ElementsAre("cam:x", "fade"));
  EXPECT_TRUE(
      PumpUntil(pump, [&] { return client->GetStatus() == CSyncClient::Status::kConnected; }));
}

struct MalformedCase {
  const char* what;
  std::string bytes;      // sent after a greeting and the two tracks
  bool closeAfter;        // the tracker then drops the connection
  const char* line;       // in the one line of the demo
  bool greet = true;      // false: bytes replace the greeting
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.what; }

class SyncMalformedTest : public SyncClientTest,
                          public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(SyncMalformedTest, ClosesTheConnectionWithOneLineAndKeepsTheKeys) {
  const MalformedCase& c = GetParam();
  ASSERT_TRUE(tracker.Accept(pump, 30.0, c.greet));
  if (c.greet) {
    ASSERT_THAT(tracker.WaitForTracks(2, pump), ElementsAre("cam:x", "fade"));
    // A key first, which must outlive what follows.
    ASSERT_TRUE(tracker.SetKey("fade", {0, 0.75f}));
    ASSERT_TRUE(PumpUntil(pump, [&] { return !GetSync().Track(1).Keys().empty(); }));
  }
  ASSERT_TRUE(tracker.SendRaw(c.bytes));
  if (c.closeAfter) {
    pump();
    tracker.Disconnect();
  } else {
    EXPECT_TRUE(tracker.WaitForClose(pump)) << "the demo kept the connection";
  }
  ASSERT_TRUE(PumpUntil(pump, [&] { return client->GetStatus() == CSyncClient::Status::kLost; }));
  const std::vector<std::string> lines = ErrorLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr(c.line));
  if (c.greet) {
    EXPECT_EQ(GetSync().Track(1).GetValue(0.0), 0.75f);
  }
  // And it comes back.
  EXPECT_TRUE(tracker.Accept(pump));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncMalformedTest,
    ::testing::Values(
        MalformedCase{"UnknownCommand", Bytes({9, 0, 0, 0}), false, "unknown command 9"},
        MalformedCase{"NameLengthFFFFFFFF", Bytes({2, 0xff, 0xff, 0xff, 0xff, 'x'}), false,
                      "GET_TRACK"},
        MalformedCase{"TrackNeverAsked", Bytes({0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}), false,
                      "track 2, but 2 tracks were asked for"},
        MalformedCase{"DeleteOnATrackNeverAsked", Bytes({1, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 1}),
                      false, "track 4294967295"},
        MalformedCase{"InterpolationOutOfRange", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 7}),
                      false, "interpolation 7"},
        MalformedCase{"TruncatedMessage", Bytes({0, 0, 0, 0, 1, 0, 0}), true,
                      "ended inside a message"},
        MalformedCase{"WrongGreeting", "hello, world", false, "hello, demo!", false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace Mosa::Testing
