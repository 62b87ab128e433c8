// The music under the timeline: reading music files on workers, keeping
// what was read per file, and drawing the waveform and the beat trace.
//
// [SECTION] Analysis: one file's waveform and beat
// [SECTION] Cache: the overviews per file and their workers
// [SECTION] Draw: the columns of the strip
#include "editor/music_strip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "demo/group.h"
#include "editor/group_editor_panel.h"
#include "editor/timeline_snap.h"
#include "effects/effect_bass.h"
#include "engine/zef.h"
#include "platform/audio.h"
#include "platform/audio/music_scan.h"

namespace Mosa {

namespace fs = std::filesystem;
using Orka::Zef::CRect;

//-----------------------------------------------------------------------------
// [SECTION] Analysis: one file's waveform and beat
//-----------------------------------------------------------------------------

MusicOverview AnalyseMusic(const std::string& path, Orka::Compat::stop_token stop) {
  Orka::Platform::MusicScanSettings settings;
  settings.bucketFrames = kMusicBucketFrames;
  settings.step = kMusicBeatStep;
  settings.band = CBeatDetector::kBand;
  Orka::Platform::MusicScan scan;
  if (!Orka::Platform::ScanMusicFile(path, settings, &scan, stop)) return {};

  MusicOverview overview;
  overview.seconds = static_cast<double>(scan.frames) / Orka::Platform::kAudioFrequency;
  overview.bucketSeconds = static_cast<double>(scan.bucketFrames) / Orka::Platform::kAudioFrequency;
  overview.low = std::move(scan.low);
  overview.high = std::move(scan.high);
  overview.step = scan.step;
  overview.beat = CEffectBass::BeatAtFixedStep(scan.bands);
  return overview;
}

//-----------------------------------------------------------------------------
// [SECTION] Cache: the overviews per file and their workers
//-----------------------------------------------------------------------------

CMusicOverviews::FileStamp CMusicOverviews::StampOf(const std::string& path) {
  std::error_code error;
  FileStamp stamp;
  if (!fs::is_regular_file(path, error) || error) return stamp;
  stamp.size = fs::file_size(path, error);
  if (error) return {};
  const fs::file_time_type modified = fs::last_write_time(path, error);
  if (error) return {};
  stamp.modified = static_cast<long long>(modified.time_since_epoch().count());
  stamp.regular = true;
  return stamp;
}

CMusicOverviews::CMusicOverviews(Analyser analyser) : analyser_(std::move(analyser)) {}

CMusicOverviews::~CMusicOverviews() {
  for (auto& [path, entry] : entries_) entry.stop.request_stop();
  // The futures of the workers wait for them as the entries go.
  entries_.clear();
}

const MusicOverview* CMusicOverviews::Find(const std::string& path) {
  const FileStamp stamp = StampOf(path);
  auto found = entries_.find(path);
  if (found != entries_.end()) {
    Entry& entry = found->second;
    if (entry.stamp == stamp) {
      if (!entry.done && entry.pending.valid() &&
          entry.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        try {
          entry.done = std::make_unique<const MusicOverview>(entry.pending.get());
        } catch (...) {  // the analysis ran out of memory: nothing to show
          entry.done = std::make_unique<const MusicOverview>();
        }
      }
      return entry.done.get();
    }
    // The file changed: the old reading is of no use any more.
    entry.stop.request_stop();
    entries_.erase(found);
  }

  Entry& entry = entries_[path];
  entry.stamp = stamp;
  if (!stamp.regular) {
    entry.done = std::make_unique<const MusicOverview>();
    return entry.done.get();
  }
  try {
    entry.pending = std::async(std::launch::async, analyser_, path, entry.stop.get_token());
    ++started_;
  } catch (const std::system_error&) {  // no thread to be had: nothing to show
    entry.done = std::make_unique<const MusicOverview>();
    return entry.done.get();
  }
  return nullptr;
}

bool CMusicOverviews::WaitUntilDone(const std::string& path,
                                    std::chrono::steady_clock::time_point deadline) {
  auto found = entries_.find(path);
  if (found == entries_.end()) return false;
  Entry& entry = found->second;
  if (entry.done) return true;
  return entry.pending.valid() && entry.pending.wait_until(deadline) == std::future_status::ready;
}

//-----------------------------------------------------------------------------
// [SECTION] Draw: the columns of the strip
//-----------------------------------------------------------------------------

namespace {

// The span of the music's own time that a column of the strip covers.
struct MusicSpan {
  double from, to;
};

// Lowest and highest sample of the buckets the span touches.
void WaveformOf(const MusicOverview& music, const MusicSpan& span, float* low, float* high) {
  const double last = static_cast<double>(music.low.size() - 1);
  const double first = std::clamp(std::floor(span.from / music.bucketSeconds), 0.0, last);
  const double end = std::clamp(std::ceil(span.to / music.bucketSeconds) - 1.0, first, last);
  *low = music.low[static_cast<size_t>(first)];
  *high = music.high[static_cast<size_t>(first)];
  for (size_t b = static_cast<size_t>(first) + 1; b <= static_cast<size_t>(end); ++b) {
    *low = std::min(*low, music.low[b]);
    *high = std::max(*high, music.high[b]);
  }
}

// The highest beat value in the span, so that no beat is lost to a wide
// column; in a column narrower than a step, the value at its middle.
float BeatOf(const MusicOverview& music, const MusicSpan& span) {
  if (music.beat.empty()) return 0.0f;
  const double last = static_cast<double>(music.beat.size() - 1);
  const double first = std::ceil(span.from / music.step);
  const double end = std::min(std::floor(span.to / music.step), last);
  if (first <= end) {
    float most = music.beat[static_cast<size_t>(first)];
    for (size_t k = static_cast<size_t>(first) + 1; k <= static_cast<size_t>(end); ++k)
      most = std::max(most, music.beat[k]);
    return most;
  }
  const double at = std::clamp(0.5 * (span.from + span.to) / music.step, 0.0, last);
  const size_t below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, music.beat.size() - 1);
  const float f = static_cast<float>(at - below);
  return music.beat[below] + (music.beat[above] - music.beat[below]) * f;
}

// One music effect's file drawn from start to end of the group's time.
void DrawMusic(const CGroupEditorPanel& panel, const MusicOverview& music, double start,
               double end, float pixel) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  const float middle = 0.5f * (panel.top + panel.bottom);
  const float half = 0.5f * (panel.bottom - panel.top);
  const float height = panel.bottom - panel.top;

  std::vector<CRect> waveform, beat;
  bool joined = false;  // the previous column had a beat point
  float beatX = 0.0f, beatY = 0.0f;
  const int columns = static_cast<int>(std::lround((panel.right - panel.left) / pixel));
  for (int i = 0; i < columns; ++i) {
    const float x0 = panel.left + static_cast<float>(i) * pixel;
    const double t0 = std::max(panel.XToTime(x0), start);
    const double t1 = std::min(panel.XToTime(x0 + pixel), end);
    if (!(t0 < t1)) {
      joined = false;
      continue;
    }
    // The stream loops: past its length the music starts over.
    double from = t0 - start;
    if (from >= music.seconds) from = std::fmod(from, music.seconds);
    const MusicSpan span{from, std::min(from + (t1 - t0), music.seconds)};

    const float x = x0 + 0.5f * pixel;
    float low = 0.0f, high = 0.0f;
    WaveformOf(music, span, &low, &high);
    float y0 = middle - std::clamp(high, -1.0f, 1.0f) * half;
    float y1 = middle - std::clamp(low, -1.0f, 1.0f) * half;
    // Silence still shows as a line a pixel high: the music is there.
    const float least = pixel * 4.0f / 3.0f;
    if (y1 - y0 < least) {
      y0 = 0.5f * (y0 + y1) - 0.5f * least;
      y1 = y0 + least;
    }
    waveform.push_back(CRect{x, x, y0, y1});

    const float value = std::clamp(BeatOf(music, span) / CMusicStrip::kBeatTop, 0.0f, 1.0f);
    const float y = panel.bottom - value * height;
    if (joined) beat.push_back(CRect{beatX, x, beatY, y});
    joined = true;
    beatX = x;
    beatY = y;
  }
  engine->DrawLines(waveform, CMusicStrip::kWaveformColor);
  engine->DrawLines(beat, CMusicStrip::kBeatColor);
}

}  // namespace

void CMusicStrip::ForEachMusic(
    const CGroup& group,
    const std::function<void(const CEffectBass&, const MusicOverview&)>& visit) {
  for (const EffectPtr& effect : group.effects) {
    const CEffectBass* music = CEffectBass::Of(effect.get());
    if (!music) continue;
    const std::string file =
        static_cast<const Orka::Patterns::CParametrizableAgregation<std::string>&>(*music).GetValue(
            "FileName");
    const MusicOverview* overview = overviews.Find(file);
    if (overview && !overview->Empty()) visit(*music, *overview);
  }
}

void CMusicStrip::Draw(const CGroupEditorPanel& panel) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine || !panel.group) return;
  const CRect viewport = engine->GetViewportRect();
  const float pixels = viewport.right - viewport.left;
  if (!(pixels >= 1.0f)) return;
  const float pixel = 1.0f / pixels;
  ForEachMusic(*panel.group, [&](const CEffectBass& music, const MusicOverview& overview) {
    if (!(overview.seconds > 0.0)) return;
    engine->SetTexture(nullptr);
    DrawMusic(panel, overview, music.start, music.end, pixel);
  });
}

std::vector<double> CMusicStrip::Beats(const CGroup& group) {
  std::vector<double> beats;
  ForEachMusic(group, [&](const CEffectBass& music, const MusicOverview& overview) {
    const std::vector<double> more = BeatTimes(overview, music.start, music.end);
    beats.insert(beats.end(), more.begin(), more.end());
  });
  std::sort(beats.begin(), beats.end());
  return beats;
}

}  // namespace Mosa
