// The tracker protocol's messages, parsed and written.
#include "demo/sync_protocol.h"

#include <cstring>

namespace Mosa {

void AppendU32BigEndian(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

uint32_t LoadU32BigEndian(const char* bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

SyncParse ParseSyncMessage(std::string_view bytes, size_t tracksAsked, CSyncMessage* message,
                           size_t* used, std::string* why) {
  const auto malformed = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return SyncParse::kMalformed;
  };
  if (bytes.empty()) return SyncParse::kNeedMore;
  const auto command = static_cast<uint8_t>(bytes[0]);
  size_t length = 0;
  switch (command) {
    case static_cast<uint8_t>(SyncCommand::kSetKey): length = 14; break;
    case static_cast<uint8_t>(SyncCommand::kDeleteKey): length = 9; break;
    case static_cast<uint8_t>(SyncCommand::kSetRow): length = 5; break;
    case static_cast<uint8_t>(SyncCommand::kPause): length = 2; break;
    case static_cast<uint8_t>(SyncCommand::kSaveTracks): length = 1; break;
    case static_cast<uint8_t>(SyncCommand::kGetTrack):
      // Only the demo asks for tracks; whatever length follows is not read.
      return malformed("a GET_TRACK, which only a demo sends");
    default: return malformed("the unknown command " + std::to_string(command));
  }
  if (bytes.size() < length) return SyncParse::kNeedMore;

  CSyncMessage parsed;
  parsed.command = static_cast<SyncCommand>(command);
  const char* p = bytes.data() + 1;
  switch (parsed.command) {
    case SyncCommand::kSetKey:
    case SyncCommand::kDeleteKey:
      parsed.track = LoadU32BigEndian(p);
      parsed.row = LoadU32BigEndian(p + 4);
      if (parsed.track >= tracksAsked)
        return malformed("a key for track " + std::to_string(parsed.track) + ", but " +
                         std::to_string(tracksAsked) + " tracks were asked for");
      if (parsed.command == SyncCommand::kSetKey) {
        const uint32_t bits = LoadU32BigEndian(p + 8);
        const auto interpolation = static_cast<uint8_t>(p[12]);
        if (interpolation >= kSyncInterpolationCount)
          return malformed("a key with the interpolation " + std::to_string(interpolation) +
                           ", not 0 to 3");
        parsed.key.row = parsed.row;
        std::memcpy(&parsed.key.value, &bits, 4);
        parsed.key.interpolation = static_cast<SyncInterpolation>(interpolation);
      }
      break;
    case SyncCommand::kSetRow: parsed.row = LoadU32BigEndian(p); break;
    case SyncCommand::kPause: parsed.pause = p[0] != 0; break;
    case SyncCommand::kSaveTracks:
    case SyncCommand::kGetTrack: break;
  }
  *message = parsed;
  *used = length;
  return SyncParse::kMessage;
}

void AppendGetTrack(std::string& out, std::string_view name) {
  out += static_cast<char>(SyncCommand::kGetTrack);
  AppendU32BigEndian(out, static_cast<uint32_t>(name.size()));
  out += name;
}

void AppendSetRow(std::string& out, uint32_t row) {
  out += static_cast<char>(SyncCommand::kSetRow);
  AppendU32BigEndian(out, row);
}

void AppendSetKey(std::string& out, uint32_t track, const CSyncKey& key) {
  out += static_cast<char>(SyncCommand::kSetKey);
  AppendU32BigEndian(out, track);
  AppendU32BigEndian(out, key.row);
  uint32_t bits = 0;
  std::memcpy(&bits, &key.value, 4);
  AppendU32BigEndian(out, bits);
  out += static_cast<char>(key.interpolation);
}

void AppendDeleteKey(std::string& out, uint32_t track, uint32_t row) {
  out += static_cast<char>(SyncCommand::kDeleteKey);
  AppendU32BigEndian(out, track);
  AppendU32BigEndian(out, row);
}

void AppendPause(std::string& out, bool pause) {
  out += static_cast<char>(SyncCommand::kPause);
  out += static_cast<char>(pause ? 1 : 0);
}

void AppendSaveTracks(std::string& out) { out += static_cast<char>(SyncCommand::kSaveTracks); }

}  // namespace Mosa
