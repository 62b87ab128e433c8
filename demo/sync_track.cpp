// Sync track evaluation, key edits and the track files.
#include "demo/sync_track.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "patterns/binary_io.h"
#include "platform/files/replace_file.h"
#include "platform/services.h"

namespace Mosa {

namespace {

constexpr size_t kKeyBytes = 9;  // u32 row, f32 value, u8 interpolation

bool RowBefore(const CSyncKey& key, uint32_t row) { return key.row < row; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Evaluation and edits
//-----------------------------------------------------------------------------

float CSyncTrack::GetValue(double row) const {
  if (keys_.empty()) return 0.0f;
  // Before the first key (and NaN) the first key holds.
  if (!(row >= keys_.front().row)) return keys_.front().value;
  // The last key at or before row: most reads come frame after frame in
  // the same gap between two keys or the next one, so the key found last
  // time is tried first.
  const size_t n = keys_.size();
  size_t k = hint_ < n ? hint_ : 0;
  const auto inGap = [&](size_t i) { return keys_[i].row <= row && (i + 1 == n || row < keys_[i + 1].row); };
  if (!inGap(k)) {
    if (k + 1 < n && inGap(k + 1)) {
      ++k;
    } else {
      const auto next = std::upper_bound(keys_.begin(), keys_.end(), row,
                                         [](double r, const CSyncKey& key) { return r < key.row; });
      k = static_cast<size_t>(next - keys_.begin()) - 1;
    }
    hint_ = k;
  }
  const CSyncKey& key = keys_[k];
  if (k + 1 == n || key.interpolation == SyncInterpolation::kStep) return key.value;
  const CSyncKey* next = &keys_[k + 1];

  const double t = (row - key.row) / (static_cast<double>(next->row) - key.row);
  double eased = t;
  switch (key.interpolation) {
    case SyncInterpolation::kStep:
    case SyncInterpolation::kLinear: break;
    case SyncInterpolation::kSmooth: eased = t * t * (3.0 - 2.0 * t); break;
    case SyncInterpolation::kRamp: eased = t * t; break;
  }
  return static_cast<float>(key.value + (static_cast<double>(next->value) - key.value) * eased);
}

bool CSyncTrack::SetKey(const CSyncKey& key) {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key.row, RowBefore);
  if (at != keys_.end() && at->row == key.row) {
    *at = key;
    return true;
  }
  if (keys_.size() >= kMaxKeys) return false;
  keys_.insert(at, key);
  return true;
}

bool CSyncTrack::DeleteKey(uint32_t row) {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), row, RowBefore);
  if (at == keys_.end() || at->row != row) return false;
  keys_.erase(at);
  return true;
}

const CSyncKey* CSyncTrack::FindKey(uint32_t row) const {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), row, RowBefore);
  return at != keys_.end() && at->row == row ? &*at : nullptr;
}

bool CSyncTrack::SetKeys(std::vector<CSyncKey> keys) {
  if (keys.size() > kMaxKeys) return false;
  for (const CSyncKey& key : keys) {
    if (static_cast<uint8_t>(key.interpolation) >= kSyncInterpolationCount) return false;
  }
  const auto byRow = [](const CSyncKey& a, const CSyncKey& b) { return a.row < b.row; };
  // Files and trackers write keys in row order; only others pay for a sort.
  if (!std::is_sorted(keys.begin(), keys.end(), byRow)) std::stable_sort(keys.begin(), keys.end(), byRow);
  // Of keys on one row the last one stays.
  size_t kept = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (kept > 0 && keys[kept - 1].row == keys[i].row)
      keys[kept - 1] = keys[i];
    else
      keys[kept++] = keys[i];
  }
  keys.resize(kept);
  keys_ = std::move(keys);
  return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Track files
//-----------------------------------------------------------------------------

std::string EncodeSyncTrack(const CSyncTrack& track) {
  const auto& keys = track.Keys();
  std::string bytes(4 + kKeyBytes * keys.size(), '\0');
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  Orka::Patterns::StoreLE32(p, static_cast<uint32_t>(keys.size()));
  p += 4;
  for (const CSyncKey& key : keys) {
    uint32_t bits = 0;
    std::memcpy(&bits, &key.value, 4);
    Orka::Patterns::StoreLE32(p, key.row);
    Orka::Patterns::StoreLE32(p + 4, bits);
    p[8] = static_cast<unsigned char>(key.interpolation);
    p += kKeyBytes;
  }
  return bytes;
}

bool DecodeSyncTrack(std::string_view bytes, CSyncTrack* track, std::string* why) {
  const auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (bytes.size() < 4) return fail("it ends inside the key count");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint64_t count = Orka::Patterns::LoadLE32(p);
  // The count is checked against the bytes before it sizes anything.
  if (count > CSyncTrack::kMaxKeys)
    return fail("it counts " + std::to_string(count) + " keys, more than " +
                std::to_string(CSyncTrack::kMaxKeys));
  const uint64_t expected = 4 + kKeyBytes * count;
  if (bytes.size() < expected)
    return fail("it counts " + std::to_string(count) + " keys but holds " +
                std::to_string((bytes.size() - 4) / kKeyBytes));
  if (bytes.size() > expected)
    return fail(std::to_string(bytes.size() - expected) + " bytes follow its " +
                std::to_string(count) + " keys");
  std::vector<CSyncKey> keys(count);
  p += 4;
  for (CSyncKey& key : keys) {
    key.row = Orka::Patterns::LoadLE32(p);
    const uint32_t bits = Orka::Patterns::LoadLE32(p + 4);
    std::memcpy(&key.value, &bits, 4);
    if (p[8] >= kSyncInterpolationCount)
      return fail("key " + std::to_string(&key - keys.data()) + " has the interpolation " +
                  std::to_string(p[8]) + ", not 0 to 3");
    key.interpolation = static_cast<SyncInterpolation>(p[8]);
    p += kKeyBytes;
  }
  if (!track->SetKeys(std::move(keys))) return fail("its keys cannot be held");
  return true;
}

std::string SyncTrackFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string file = "sync_";
  file.reserve(file.size() + name.size() + 6);
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_';
    if (plain) {
      file += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      file += '-';
      file += kHex[byte >> 4];
      file += kHex[byte & 15];
    }
  }
  return file + ".track";
}

bool ReadSyncTrackFile(const std::string& path, CSyncTrack* track) {
  track->Clear();
  // A track nobody saved has no file, which is no error.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return false;
  const std::optional<std::string> bytes = Orka::Platform::ReadRegularFile(path, kSyncTrackFile);
  if (!bytes) return false;  // named by the reader
  std::string why;
  if (!DecodeSyncTrack(*bytes, track, &why)) {
    Orka::Platform::ErrorString("ERROR: " + std::string(kSyncTrackFile.name) + " " + path +
                                " is broken: " + why + "; the track reads 0\n");
    return false;
  }
  return true;
}

bool WriteSyncTrackFile(const std::string& path, const CSyncTrack& track) {
  if (Orka::Platform::ReplaceFile(path, EncodeSyncTrack(track))) return true;
  Orka::Platform::ErrorString("ERROR: " + std::string(kSyncTrackFile.name) + " " + path +
                              " cannot be written\n");
  return false;
}

}  // namespace Mosa
