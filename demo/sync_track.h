// Mosa::CSyncTrack: one sync track, a column of keys on rows that a sync
// tracker edits (the tracker protocol: demo/sync_protocol.h). A key holds a
// value and how the track moves from it to the next key; the track is read
// at a float row, the demo time times the rows per second.
//
// Track files, "sync_NAME.track" in the demo folder, hold one track each,
// little-endian: u32 key count, then per key u32 row, f32 value, u8
// interpolation (0 step, 1 linear, 2 smooth, 3 ramp), keys in row order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regular_file.h"

namespace Mosa {

// How a track moves from a key to the next one; the values are those of
// the protocol and the files.
enum class SyncInterpolation : uint8_t {
  kStep = 0,    // holds the key's value until the next key
  kLinear = 1,  // straight to the next value
  kSmooth = 2,  // eased at both ends: t * t * (3 - 2t)
  kRamp = 3,    // eased in: t * t
};
inline constexpr uint8_t kSyncInterpolationCount = 4;

struct CSyncKey {
  uint32_t row = 0;
  float value = 0.0f;
  SyncInterpolation interpolation = SyncInterpolation::kStep;

  bool operator==(const CSyncKey&) const = default;
};

class CSyncTrack {
 public:
  // At most this many keys in one track: a demo at 120 beats a minute and
  // 8 rows a beat has a million rows in 18 hours, and a tracker (or a file)
  // that sends more is broken or hostile, not a demo.
  static constexpr size_t kMaxKeys = size_t{1} << 20;

  // The value at row (a float row): the last key at or before row, moved
  // toward the next key by its interpolation; the first key's value before
  // the first key, the last key's from the last key on; 0 without keys.
  float GetValue(double row) const;

  // Sets the key on its row, replacing one that is there. False (nothing
  // changed) when the track holds kMaxKeys keys and the row has none.
  bool SetKey(const CSyncKey& key);
  // Removes the key on row; false when there is none.
  bool DeleteKey(uint32_t row);
  // The key on row, or null.
  const CSyncKey* FindKey(uint32_t row) const;
  void Clear() { keys_.clear(); }

  // In row order, one key a row.
  const std::vector<CSyncKey>& Keys() const { return keys_; }
  // Takes keys in any order; the last of keys on one row wins. False (the
  // track unchanged) for more than kMaxKeys keys or an interpolation out of
  // range.
  bool SetKeys(std::vector<CSyncKey> keys);

 private:
  std::vector<CSyncKey> keys_;  // ascending rows, no row twice
  mutable size_t hint_ = 0;     // the key GetValue found last
};

// The bytes of a track file.
std::string EncodeSyncTrack(const CSyncTrack& track);
// The track of a track file's bytes; false (track unchanged) with *why
// saying what is wrong when the bytes are no whole track file: shorter or
// longer than the count says, more than kMaxKeys keys, an interpolation
// out of range.
bool DecodeSyncTrack(std::string_view bytes, CSyncTrack* track, std::string* why);

// The file of track name: "sync_" + name + ".track", with each byte of name
// other than a letter, a digit, '.' and '_' written as '-' and two
// lower-case hexadecimal digits ("cam:x" -> "sync_cam-3ax.track"), so that
// any name stays one file name and two names never share a file.
std::string SyncTrackFileName(std::string_view name);

// A track file holds 9 bytes a key; the largest track takes 9 MiB.
inline constexpr Orka::Platform::FileKind kSyncTrackFile{"sync track file",
                                                         4 + 9 * uint64_t{CSyncTrack::kMaxKeys}};

// Reads the track file at path into *track. A missing file gives false
// silently (a track nobody saved yet); a file that is refused (no regular
// file, too large) or does not decode is named with the reason on the
// debug output. In every failure *track is left empty, so it reads 0.
bool ReadSyncTrackFile(const std::string& path, CSyncTrack* track);

// Writes the track to path through a whole-file replacement; a failure is
// named on the debug output and gives false.
bool WriteSyncTrackFile(const std::string& path, const CSyncTrack& track);

}  // namespace Mosa
