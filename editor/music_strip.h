// The music under the timeline: the waveform of the shown group's music
// and the beat value "v1" its music effect computes, drawn behind the
// layer rows at the times the music plays in the group, so that effects
// can be placed on the beat.
//
// Each music file is read once, on a worker thread of its own, while the
// editor goes on drawing: the strip appears on the first frame after the
// reading is done. What was read is kept per file (its name, size and
// modification time), so showing another group and coming back reads
// nothing again, and a file that changed on disk is read anew. A file that
// cannot be read gives an empty picture: nothing is drawn for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/std_compat.h"

namespace Mosa {

class CEffectBass;
class CGroup;
class CGroupEditorPanel;

// What the timeline shows of one music file.
struct MusicOverview {
  double seconds = 0.0;          // the music's length
  double bucketSeconds = 0.0;    // the span of one waveform bucket
  std::vector<float> low, high;  // the lowest and highest sample of each bucket
  double step = 0.0;             // seconds between beat values
  // beat[k]: "v1" of the music effect playing the file from its start at
  // this step, at k steps of the music's time.
  std::vector<float> beat;

  bool Empty() const { return low.empty(); }
};

// The editor plays at the frame rate of a 60 Hz display; the beat value
// decays per frame, so the trace is computed at that step.
inline constexpr double kMusicBeatStep = 1.0 / 60.0;
// Waveform buckets of 10 ms.
inline constexpr uint32_t kMusicBucketFrames = 441;

// Reads the whole file: its waveform, and its beat as the music effect
// computes it at kMusicBeatStep. Empty when the file cannot be decoded or
// stop is requested.
MusicOverview AnalyseMusic(const std::string& path, Orka::Compat::stop_token stop);

// The overviews of the music files asked for, each made once on a worker
// thread. Used from one thread (the editor's); only the workers run
// elsewhere.
class CMusicOverviews {
 public:
  using Analyser = std::function<MusicOverview(const std::string& path, Orka::Compat::stop_token stop)>;

  explicit CMusicOverviews(Analyser analyser = AnalyseMusic);
  // Asks the running workers to stop and waits for them.
  ~CMusicOverviews();
  CMusicOverviews(const CMusicOverviews&) = delete;
  CMusicOverviews& operator=(const CMusicOverviews&) = delete;

  // The overview of the file as it is on disk now; null while it is being
  // made (the first call starts that). A name that is no regular file
  // gives an empty overview at once.
  const MusicOverview* Find(const std::string& path);
  // Waits, at most until deadline, for the overview of path that Find
  // started; whether it is done.
  bool WaitUntilDone(const std::string& path, std::chrono::steady_clock::time_point deadline);
  // How many overviews were started, for a look at the caching.
  int Started() const { return started_; }
  // What makes the overviews from now on (tests give one of their own).
  void SetAnalyser(Analyser analyser) { analyser_ = std::move(analyser); }

 private:
  // What tells one version of a file from another.
  struct FileStamp {
    bool regular = false;
    uintmax_t size = 0;
    long long modified = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp StampOf(const std::string& path);

  struct Entry {
    FileStamp stamp;
    Orka::Compat::stop_source stop;
    std::future<MusicOverview> pending;
    std::unique_ptr<const MusicOverview> done;
  };

  Analyser analyser_;
  std::map<std::string, Entry> entries_;
  int started_ = 0;
};

// Draws the music of the group a timeline strip shows: for each music
// effect in the group, its file's waveform (mirrored about the strip's
// middle) and beat trace (0 at the strip's bottom, 4, the most it reaches,
// at its top), from the effect's start on, repeated where the effect is
// longer than the music (the stream loops), up to the effect's end.
class CMusicStrip {
 public:
  static constexpr Orka::Platform::Color kWaveformColor = 0xFF3838B8;
  static constexpr Orka::Platform::Color kBeatColor = 0xFFFFD040;
  // The beat value at the strip's top.
  static constexpr float kBeatTop = 4.0f;

  explicit CMusicStrip(CMusicOverviews::Analyser analyser = AnalyseMusic)
      : overviews(std::move(analyser)) {}

  void Draw(const CGroupEditorPanel& panel);
  // The beats (editor/timeline_snap.h) of every music effect of group whose
  // file has been read, over the effect's window, in order.
  std::vector<double> Beats(const CGroup& group);

  CMusicOverviews overviews;

 private:
  // visit(effect, overview) for each music effect of group whose file has
  // been read into a non-empty overview.
  void ForEachMusic(const CGroup& group,
                    const std::function<void(const CEffectBass&, const MusicOverview&)>& visit);
};

}  // namespace Mosa
