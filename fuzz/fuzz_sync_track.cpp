// Feeds arbitrary bytes to the sync track reader and, as a stream from a
// tracker, to the message parser. A track that decodes must encode to bytes
// that decode and encode again to the same bytes (keys in
// row order, one a row); the parser must take each message whole, never
// more than the longest message, and stop at anything malformed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "demo/sync_protocol.h"
#include "demo/sync_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Mosa::CSyncTrack track;
  std::string why;
  if (Mosa::DecodeSyncTrack(bytes, &track, &why)) {
    const std::string first = Mosa::EncodeSyncTrack(track);
    Mosa::CSyncTrack again;
    // Compared as bytes: a value may be a NaN, which equals nothing.
    if (!Mosa::DecodeSyncTrack(first, &again, &why)) std::abort();
    if (Mosa::EncodeSyncTrack(again) != first) std::abort();
    for (size_t i = 1; i < track.Keys().size(); ++i) {
      if (track.Keys()[i - 1].row >= track.Keys()[i].row) std::abort();
    }
    // Reading at any row stays within the keys.
    for (const double row : {-1.0, 0.0, 0.5, 1e3, 4.3e9}) (void)track.GetValue(row);
  } else if (!track.Keys().empty()) {
    std::abort();  // a refused file leaves the track as it was
  }

  // The same bytes as what a tracker sent, with the first byte as the
  // number of tracks asked.
  const size_t asked = size > 0 ? data[0] : 0;
  std::string_view stream = size > 0 ? bytes.substr(1) : bytes;
  for (;;) {
    Mosa::CSyncMessage message;
    size_t used = 0;
    const Mosa::SyncParse parse = Mosa::ParseSyncMessage(stream, asked, &message, &used, &why);
    if (parse != Mosa::SyncParse::kMessage) {
      if (parse == Mosa::SyncParse::kNeedMore && stream.size() >= Mosa::kSyncLongestMessage) std::abort();
      break;
    }
    if (used == 0 || used > stream.size() || used > Mosa::kSyncLongestMessage) std::abort();
    if ((message.command == Mosa::SyncCommand::kSetKey ||
         message.command == Mosa::SyncCommand::kDeleteKey) &&
        message.track >= asked)
      std::abort();
    stream.remove_prefix(used);
  }
  return 0;
}
