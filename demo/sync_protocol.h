// The sync tracker protocol, as bytes: TCP, the demo connects, numbers
// big-endian, a float sent as the 32 bits of an IEEE single.
//
//   demo    -> tracker  "hello, synctracker!" (19 bytes)
//   tracker -> demo     "hello, demo!" (12 bytes)
//   demo    -> tracker  GET_TRACK 2, u32 name length, name   (tracks count
//                       0, 1, ... in the order asked on the connection)
//                       SET_ROW   3, u32 row                  (while playing)
//   tracker -> demo     SET_KEY   0, u32 track, u32 row, f32 value, u8 interpolation
//                       DELETE_KEY 1, u32 track, u32 row
//                       SET_ROW   3, u32 row                  (seek there)
//                       PAUSE     4, u8 flag                  (1 pauses, 0 plays)
//                       SAVE_TRACKS 5                         (write the track files)
//
// Nothing here touches a socket: the parser takes the bytes received so
// far and says whether they begin with a whole message, a part of one or
// something no tracker sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "demo/sync_track.h"

namespace Mosa {

inline constexpr std::string_view kSyncClientGreeting = "hello, synctracker!";
inline constexpr std::string_view kSyncServerGreeting = "hello, demo!";
inline constexpr uint16_t kSyncDefaultPort = 1338;

enum class SyncCommand : uint8_t {
  kSetKey = 0,
  kDeleteKey = 1,
  kGetTrack = 2,
  kSetRow = 3,
  kPause = 4,
  kSaveTracks = 5,
};

// The longest message a tracker sends (SET_KEY).
inline constexpr size_t kSyncLongestMessage = 14;

// One message from the tracker.
struct CSyncMessage {
  SyncCommand command = SyncCommand::kSetKey;
  uint32_t track = 0;  // SET_KEY, DELETE_KEY
  uint32_t row = 0;    // SET_KEY, DELETE_KEY, SET_ROW
  CSyncKey key;        // SET_KEY (its row is row)
  bool pause = false;  // PAUSE
};

enum class SyncParse {
  kMessage,    // *message holds the first message, *used its length
  kNeedMore,   // the bytes are the start of a message (or none)
  kMalformed,  // no tracker sends this; *why says what it is
};

// The first message of bytes. tracksAsked is the number of tracks asked
// for on this connection: a key for any other index is malformed, as are
// an unknown command and an interpolation out of range (a pause flag other
// than 0 pauses). A message is never longer than kSyncLongestMessage, so a
// reader keeps at most that many bytes between messages.
SyncParse ParseSyncMessage(std::string_view bytes, size_t tracksAsked, CSyncMessage* message,
                           size_t* used, std::string* why);

// The messages the demo sends, appended to out.
void AppendGetTrack(std::string& out, std::string_view name);
void AppendSetRow(std::string& out, uint32_t row);

// The messages a tracker sends, appended to out (test trackers).
void AppendSetKey(std::string& out, uint32_t track, const CSyncKey& key);
void AppendDeleteKey(std::string& out, uint32_t track, uint32_t row);
void AppendPause(std::string& out, bool pause);
void AppendSaveTracks(std::string& out);

// Big-endian u32 and float fields (test trackers read the demo's messages).
void AppendU32BigEndian(std::string& out, uint32_t value);
uint32_t LoadU32BigEndian(const char* bytes);

}  // namespace Mosa
