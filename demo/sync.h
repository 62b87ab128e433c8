// Mosa::CSync: the sync tracks of the demo as value sources. The object is
// entered in the object registry as "sync", and each track is one of its
// float variables: a parameter that refers to ".sync.NAME" reads track NAME
// at the row of the current demo time (rows per second = beats per minute
// / 60 x rows per beat). "sync" is no class anybody builds; it exists once,
// for the whole process, and keeps its tracks across document loads.
//
// After a document is read, EnterSyncTracks() puts "sync" back into the
// registry (a load empties it) and makes a track of every name the
// document's parameters refer to; a new track reads its file
// ("sync_NAME.track" in the working folder, the demo folder), and a tracker
// connection (demo/sync_client.h) asks its tracker for it.
//
// The rate is kept beside the document in "demo.sync", two lines of text
// ("bpm 120", "rows_per_beat 8"), since the document has no field for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "demo/sync_track.h"
#include "patterns/parametrizable.h"
#include "patterns/runable.h"

namespace Mosa {

// The registered name of the sync object.
inline constexpr const char* kSyncObjectName = "sync";

// How fast the rows go.
struct CSyncRate {
  double bpm = 120.0;
  uint32_t rowsPerBeat = 8;

  double RowsPerSecond() const { return bpm / 60.0 * rowsPerBeat; }
  bool operator==(const CSyncRate&) const = default;
};

// The rate file beside the document, and its limits.
inline constexpr const char* kSyncRateFileName = "demo.sync";
inline constexpr Orka::Platform::FileKind kSyncRateFile{"sync rate file", 4096};
inline constexpr double kMaxSyncBpm = 10000.0;
inline constexpr uint32_t kMaxSyncRowsPerBeat = 1024;

// The rate of a rate file's text; nothing (with *why) when it is not two
// lines "bpm B" and "rows_per_beat R" with 0 < B <= kMaxSyncBpm and 1 <= R
// <= kMaxSyncRowsPerBeat, in either order.
std::optional<CSyncRate> ParseSyncRate(const std::string& text, std::string* why);
std::string SyncRateText(const CSyncRate& rate);
// The rate in path: defaults when there is no such file; a file that
// cannot be read or parsed is named on the debug output and gives the
// defaults too.
CSyncRate ReadSyncRateFile(const std::string& path);
// Replaces path with the rate; a failure is named on the debug output.
bool WriteSyncRateFile(const std::string& path, const CSyncRate& rate);

class CSync : public Orka::Patterns::CParametrizable {
 public:
  CSync();
  ~CSync();
  CSync(const CSync&) = delete;
  CSync& operator=(const CSync&) = delete;

  void SetRate(const CSyncRate& rate) { rate_ = rate; }
  const CSyncRate& GetRate() const { return rate_; }
  double RowsPerSecond() const { return rate_.RowsPerSecond(); }
  // The row of demo time t, and of the current demo time.
  double RowAt(double t) const { return t * RowsPerSecond(); }
  double CurrentRow() const;

  // The index of track name, made (empty, as a variable of the float set)
  // when there is none. Indexes count from 0 in the order tracks were made.
  size_t AddTrack(const std::string& name);
  // The index of track name, or nothing.
  std::optional<size_t> FindTrack(const std::string& name) const;
  size_t TrackCount() const { return tracks_.size(); }
  const std::string& TrackName(size_t index) const { return tracks_[index]->name; }
  CSyncTrack& Track(size_t index) { return tracks_[index]->track; }
  const CSyncTrack& Track(size_t index) const { return tracks_[index]->track; }
  // Track index at the current demo time.
  float CurrentValue(size_t index) const;

  // Reads track index from its file in the working folder (a missing or
  // broken file leaves it without keys, the latter named on the debug
  // output), and notes the file's version for FollowFileChanges.
  void ReadTrackFile(size_t index);
  // Reads again every track whose file changed on disk since it was read
  // (the file watch, platform/file_watch.h); the number read again. A
  // player without a tracker calls it once a frame.
  size_t FollowFileChanges();

  // Writes every track to its file in the working folder; false when any
  // could not be written (each failure is named on the debug output).
  bool SaveTracks() const;

  // The keys of every track as bytes, for an editor's undo history to keep
  // beside the document: u32 track count, then per track its name (u32
  // length, bytes) and its keys as a track file holds them. Empty when the
  // tracks hold more than maxKeys keys in all (the history would fill up
  // with them): undo then leaves the keys alone.
  std::string KeysState(size_t maxKeys) const;
  // Gives the tracks named in state their keys back (tracks not named keep
  // theirs; an empty state changes nothing), and adds the names of the
  // tracks whose keys it changed to *changed when given. False, with
  // nothing changed, when state is not whole.
  bool RestoreKeysState(std::string_view state, std::vector<std::string>* changed = nullptr);

  // Forgets every track and its variable and goes back to the default rate
  // (tests).
  void Reset();

 private:
  struct Entry : Orka::Patterns::IRunable<float> {
    Entry(const CSync* owner, std::string trackName)
        : sync(owner), name(std::move(trackName)), file(SyncTrackFileName(name)) {}
    float Run() override { return track.GetValue(sync->CurrentRow()); }

    const CSync* sync;
    std::string name;
    CSyncTrack track;
    std::string file;              // SyncTrackFileName(name)
    uint64_t fileVersion = 0;      // of file when last read
  };

  CSyncRate rate_;
  std::vector<std::unique_ptr<Entry>> tracks_;  // the variables' sources
  std::unordered_map<std::string, size_t> byName_;
};

// The one sync object.
CSync& GetSync();

// After a document was read (or the registry emptied): enters the sync
// object in the object registry as "sync", and makes a track of each name
// that a float parameter of a registered object, a texture modifier or a
// mesh modifier refers to as ".sync.NAME", reading each new track from its
// file. A registered object of the document that holds the name "sync" is
// taken out of the registry, with one line on the debug output: the tracks
// win. Returns the number of tracks made.
size_t EnterSyncTracks();

// The names ".sync.NAME" references of those objects name, in the order
// they are found, each once.
std::vector<std::string> SyncTrackNamesInUse();

}  // namespace Mosa
