// The sync object, its tracks, the names a document uses and the rate file.
#include "demo/sync.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "base/demo_player.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "patterns/binary_io.h"
#include "patterns/object_registry.h"
#include "platform/file_watch.h"
#include "platform/files/replace_file.h"
#include "platform/services.h"

namespace Mosa {

//-----------------------------------------------------------------------------
// [SECTION] The rate file
//-----------------------------------------------------------------------------

std::optional<CSyncRate> ParseSyncRate(const std::string& text, std::string* why) {
  const auto fail = [&](std::string reason) -> std::optional<CSyncRate> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  CSyncRate rate;
  bool haveBpm = false, haveRows = false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream fields(line);
    std::string key, rest;
    double value = 0.0;
    if (!(fields >> key >> value) || (fields >> rest))
      return fail("line " + std::to_string(number) + " is no \"bpm B\" or \"rows_per_beat R\"");
    if (key == "bpm" && !haveBpm) {
      if (!(value > 0.0 && value <= kMaxSyncBpm))
        return fail("bpm " + std::to_string(value) + " is not above 0 and at most " +
                    std::to_string(static_cast<int>(kMaxSyncBpm)));
      rate.bpm = value;
      haveBpm = true;
    } else if (key == "rows_per_beat" && !haveRows) {
      if (!(value >= 1.0 && value <= kMaxSyncRowsPerBeat) || value != std::floor(value))
        return fail("rows_per_beat is not a whole number from 1 to " +
                    std::to_string(kMaxSyncRowsPerBeat));
      rate.rowsPerBeat = static_cast<uint32_t>(value);
      haveRows = true;
    } else {
      return fail("line " + std::to_string(number) + " (\"" + key + "\") is unknown or repeated");
    }
  }
  if (!haveBpm || !haveRows) return fail(haveBpm ? "rows_per_beat is missing" : "bpm is missing");
  return rate;
}

std::string SyncRateText(const CSyncRate& rate) {
  std::ostringstream text;
  text.precision(17);
  text << "bpm " << rate.bpm << "\nrows_per_beat " << rate.rowsPerBeat << "\n";
  return text.str();
}

CSyncRate ReadSyncRateFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  const std::optional<std::string> text = Orka::Platform::ReadRegularFile(path, kSyncRateFile);
  if (!text) return {};
  std::string why;
  const std::optional<CSyncRate> rate = ParseSyncRate(*text, &why);
  if (rate) return *rate;
  Orka::Platform::ErrorString("ERROR: " + std::string(kSyncRateFile.name) + " " + path + ": " +
                              why + "; the rate is 120 beats a minute, 8 rows a beat\n");
  return {};
}

bool WriteSyncRateFile(const std::string& path, const CSyncRate& rate) {
  if (Orka::Platform::ReplaceFile(path, SyncRateText(rate))) return true;
  Orka::Platform::ErrorString("ERROR: " + std::string(kSyncRateFile.name) + " " + path +
                              " cannot be written\n");
  return false;
}

//-----------------------------------------------------------------------------
// [SECTION] The sync object
//-----------------------------------------------------------------------------

CSync::CSync() = default;
CSync::~CSync() = default;

double CSync::CurrentRow() const { return RowAt(GetDemoTime()); }

size_t CSync::AddTrack(const std::string& name) {
  if (const auto found = byName_.find(name); found != byName_.end()) return found->second;
  tracks_.push_back(std::make_unique<Entry>(this, name));
  CParametrizableAgregation<float>::AddSource(name, tracks_.back().get());
  byName_.emplace(name, tracks_.size() - 1);
  return tracks_.size() - 1;
}

std::optional<size_t> CSync::FindTrack(const std::string& name) const {
  const auto found = byName_.find(name);
  if (found == byName_.end()) return std::nullopt;
  return found->second;
}

float CSync::CurrentValue(size_t index) const { return tracks_[index]->track.GetValue(CurrentRow()); }

void CSync::ReadTrackFile(size_t index) {
  Entry& entry = *tracks_[index];
  entry.fileVersion = Orka::Platform::GetFileVersion(entry.file);
  ReadSyncTrackFile(entry.file, &entry.track);
}

size_t CSync::FollowFileChanges() {
  size_t read = 0;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    if (Orka::Platform::GetFileVersion(tracks_[i]->file) == tracks_[i]->fileVersion) continue;
    ReadTrackFile(i);
    ++read;
  }
  return read;
}

bool CSync::SaveTracks() const {
  bool all = true;
  for (const auto& entry : tracks_) {
    if (!WriteSyncTrackFile(entry->file, entry->track)) all = false;
  }
  return all;
}

namespace {

void AppendU32(std::string& out, uint32_t value) {
  unsigned char bytes[4];
  Orka::Patterns::StoreLE32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

bool TakeU32(std::string_view& in, uint32_t* value) {
  if (in.size() < 4) return false;
  *value = Orka::Patterns::LoadLE32(reinterpret_cast<const unsigned char*>(in.data()));
  in.remove_prefix(4);
  return true;
}

}  // namespace

std::string CSync::KeysState(size_t maxKeys) const {
  size_t keys = 0;
  for (const auto& entry : tracks_) keys += entry->track.Keys().size();
  if (keys > maxKeys || tracks_.empty()) return {};
  std::string state;
  AppendU32(state, static_cast<uint32_t>(tracks_.size()));
  for (const auto& entry : tracks_) {
    AppendU32(state, static_cast<uint32_t>(entry->name.size()));
    state += entry->name;
    const std::string track = EncodeSyncTrack(entry->track);
    AppendU32(state, static_cast<uint32_t>(track.size()));
    state += track;
  }
  return state;
}

bool CSync::RestoreKeysState(std::string_view state, std::vector<std::string>* changed) {
  if (state.empty()) return true;
  // Read whole first, then applied, so a broken state changes nothing.
  std::vector<std::pair<std::string, CSyncTrack>> read;
  uint32_t count = 0;
  if (!TakeU32(state, &count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLength = 0, trackLength = 0;
    if (!TakeU32(state, &nameLength) || state.size() < nameLength) return false;
    std::string name(state.substr(0, nameLength));
    state.remove_prefix(nameLength);
    if (!TakeU32(state, &trackLength) || state.size() < trackLength) return false;
    CSyncTrack track;
    if (!DecodeSyncTrack(state.substr(0, trackLength), &track, nullptr)) return false;
    state.remove_prefix(trackLength);
    read.emplace_back(std::move(name), std::move(track));
  }
  if (!state.empty()) return false;
  for (auto& [name, track] : read) {
    CSyncTrack& now = Track(AddTrack(name));
    if (changed && now.Keys() != track.Keys()) changed->push_back(name);
    now = std::move(track);
  }
  return true;
}

void CSync::Reset() {
  CParametrizableAgregation<float>::variables.clear();
  tracks_.clear();
  byName_.clear();
  rate_ = CSyncRate{};
}

CSync& GetSync() {
  static CSync sync;
  return sync;
}

//-----------------------------------------------------------------------------
// [SECTION] The tracks a document names
//-----------------------------------------------------------------------------

namespace {

void CollectFrom(const Orka::Patterns::CParametrizable& object, std::vector<std::string>& names,
                 std::unordered_set<std::string>& seen) {
  const Orka::Patterns::CParametrizableAgregation<float>& floats = object;
  for (const auto& variable : floats.variables) {
    if (variable.GetObjectReference() != kSyncObjectName) continue;
    const std::string& name = variable.GetVariableReference();
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  }
}

}  // namespace

std::vector<std::string> SyncTrackNamesInUse() {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  const CSync& sync = GetSync();
  for (const auto& [name, object] : Orka::Patterns::RegisteredObjects()) {
    if (object && object != &sync) CollectFrom(*object, names, seen);
  }
  for (const auto& [key, texture] : GetTextureMap()) {
    if (!texture) continue;
    for (const auto& modifier : texture->modifiers) CollectFrom(*modifier, names, seen);
  }
  for (const auto& [key, mesh] : GetMeshMap()) {
    if (!mesh) continue;
    for (const auto& modifier : mesh->modifiers) CollectFrom(*modifier, names, seen);
  }
  return names;
}

size_t EnterSyncTracks() {
  CSync& sync = GetSync();
  const Orka::Patterns::ObjectRegistry& registered = Orka::Patterns::RegisteredObjects();
  if (const auto entry = registered.find(kSyncObjectName);
      entry != registered.end() && entry->second != &sync) {
    if (entry->second) {
      Orka::Platform::ErrorString(
          "ERROR: the document has an object named \"sync\"; that name belongs to the sync "
          "tracks, so references to \".sync.NAME\" read the tracks, not it\n");
    }
    Orka::Patterns::UnregisterObject(kSyncObjectName, entry->second);
  }
  Orka::Patterns::RegisterObject(kSyncObjectName, &sync);

  size_t made = 0;
  for (const std::string& name : SyncTrackNamesInUse()) {
    if (sync.FindTrack(name)) continue;
    sync.ReadTrackFile(sync.AddTrack(name));
    ++made;
  }
  return made;
}

}  // namespace Mosa
