// The profile's CSV file and its summary.
#include "demo/profile_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Mosa {

namespace {

// Rows are gathered in the file's own buffer and written in large pieces.
constexpr size_t kFileBuffer = size_t{1} << 20;

// Plain text goes in unchanged. Otherwise the field is wrapped in quotes and each inner quote
// doubled, so a"b,c becomes "a""b,c".
void AppendField(std::string* line, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    *line += text;
    return;
  }
  *line += '"';
  for (char c : text) {
    if (c == '"') *line += '"';
    *line += c;
  }
  *line += '"';
}

void AppendNumber(std::string* line, const char* format, double value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, format, value);
  // snprintf returns the length it wanted, not what fitted: 1e70 with %.6f wants 78 characters,
  // and the 63 in the buffer are appended. A negative result is a failed conversion and adds
  // nothing.
  if (length > 0) line->append(text, std::min(static_cast<size_t>(length), sizeof text - 1));
}

std::string Milliseconds(double us) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", us * 1e-3);
  return text;
}

std::string Padded(const std::string& text, size_t width, bool right = false) {
  // Longer text is returned whole rather than cut, so it pushes the rest of its line to the right.
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

// ---------------------------------------------------------------------------
// The CSV file
// ---------------------------------------------------------------------------

CProfileCsv::~CProfileCsv() {
  // Closes a file left open without reporting errors; a caller that needs to know whether the rows
  // arrived must call Close.
  if (file_) std::fclose(file_);
}

bool CProfileCsv::Open(const std::string& path, std::string* error) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "Cannot write the profile to \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  // setvbuf has to come before the first write to the stream.
  std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer);
  line_ = kHeader;
  line_ += '\n';
  if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) writeError_ = errno;
  return true;
}

void CProfileCsv::OnProfiledFrame(const ProfileFrame& frame) {
  // After a failed write the later frames are dropped, so the first error is the one Close
  // reports.
  if (!file_ || writeError_) return;
  for (const ProfileRow& row : frame.rows) {
    line_.clear();
    line_ += std::to_string(frame.frame);
    line_ += ',';
    AppendNumber(&line_, "%.6f", frame.demoTime);
    line_ += ',';
    AppendField(&line_, row.subject->group);
    line_ += ',';
    AppendField(&line_, row.subject->effect);
    line_ += ',';
    AppendField(&line_, row.subject->className);
    for (double us : {row.runUs, row.renderUs, row.postUs}) {
      line_ += ',';
      AppendNumber(&line_, "%.3f", us);
    }
    line_ += ',';
    // The comma is already in place, so an unknown GPU time leaves an empty ninth field and the
    // column count stays the same.
    if (row.HasGpu()) AppendNumber(&line_, "%.3f", row.gpuUs);
    line_ += '\n';
    if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) {
      // Zero in writeError_ means no error, so a failure that left errno at 0 is stored as EIO.
      writeError_ = errno ? errno : EIO;
      return;
    }
    ++rows_;
  }
}

bool CProfileCsv::Close(std::string* error) {
  if (!file_) return writeError_ == 0;
  // Rows may still sit in the buffer, so a full disk can first show here. The file is closed even
  // when the flush fails, and an earlier error is kept over a later one.
  if (std::fflush(file_) != 0 && !writeError_) writeError_ = errno ? errno : EIO;
  if (std::fclose(file_) != 0 && !writeError_) writeError_ = errno ? errno : EIO;
  file_ = nullptr;
  if (writeError_ && error)
    *error = "Cannot write the profile to \"" + path_ + "\": " + std::strerror(writeError_);
  return writeError_ == 0;
}

// ---------------------------------------------------------------------------
// The summary
// ---------------------------------------------------------------------------

void CProfileSummary::OnProfiledFrame(const ProfileFrame& frame) {
  ++frames_;
  for (const ProfileRow& row : frame.rows) {
    // The key is the subject's address, not its names. Text() reads the names through it, so the
    // profiler that owns the subjects must still exist then.
    Figures& figures = figures_[row.subject];
    ++figures.frames;
    figures.cpuSum += row.CpuUs();
    figures.cpuMax = std::max(figures.cpuMax, row.CpuUs());
    // Frames without a GPU time stay out of the GPU mean: 100 and 200 us plus one unknown give
    // 150, not 100.
    if (row.HasGpu()) {
      ++figures.gpuFrames;
      figures.gpuSum += row.gpuUs;
      figures.gpuMax = std::max(figures.gpuMax, row.gpuUs);
    }
  }
  const FrameCost cost{frame.frame, frame.demoTime, frame.cpuUs, frame.gpuUs};
  // The cost is the larger of the two times, not their sum: 12000 us CPU and 17000 us GPU count as
  // 17000, over the 16600 budget. An unknown GPU time is -1 and loses to the CPU time.
  if (cost.Cost() > kFrameBudgetUs) ++overBudget_;
  const auto slower = [](const FrameCost& a, const FrameCost& b) { return a.Cost() > b.Cost(); };
  // worst_ stays sorted, slowest first. Once it is full, a frame must be strictly slower than the
  // last one to enter.
  if (worst_.size() < kWorstFrames || slower(cost, worst_.back())) {
    // upper_bound puts a frame after those of equal cost: with 9, 8, 7, 6, 5 held, a new 7 goes in
    // behind the old 7 and the 5 drops out.
    worst_.insert(std::upper_bound(worst_.begin(), worst_.end(), cost, slower), cost);
    if (worst_.size() > kWorstFrames) worst_.pop_back();
  }
}

std::string CProfileSummary::Text() const {
  using Entry = std::pair<const ProfileSubject*, Figures>;
  std::vector<Entry> effects, groups;
  for (const auto& entry : figures_) {
    (entry.first->className == kGroupClass ? groups : effects).push_back(entry);
  }
  // Ranks by the sum of both means; an effect with no GPU time counts 0 for that part.
  const auto dearer = [](const Entry& a, const Entry& b) {
    return a.second.CpuMean() + a.second.GpuMean() > b.second.CpuMean() + b.second.GpuMean();
  };
  std::stable_sort(effects.begin(), effects.end(), dearer);
  std::stable_sort(groups.begin(), groups.end(), dearer);
  // Cut before the widths are measured, so names that are not printed do not widen the columns.
  // Groups are all listed.
  if (effects.size() > kMostExpensive) effects.resize(kMostExpensive);

  // Columns as wide as their longest name.
  size_t nameWidth = 6, groupWidth = 5, classWidth = 5;
  for (const auto* list : {&effects, &groups}) {
    for (const Entry& entry : *list) {
      nameWidth = std::max(nameWidth, entry.first->effect.size());
      groupWidth = std::max(groupWidth, entry.first->group.size());
      classWidth = std::max(classWidth, entry.first->className.size());
    }
  }
  const auto figuresText = [](const Figures& f) {
    std::string text = Padded(std::to_string(f.frames), 7, true) + "  " +
                       Padded(Milliseconds(f.CpuMean()), 9, true) +
                       Padded(Milliseconds(f.cpuMax), 9, true) + "  ";
    // A dash tells an unknown GPU time apart from a measured zero.
    if (f.gpuFrames == 0) return text + Padded("-", 9, true) + Padded("-", 9, true);
    return text + Padded(Milliseconds(f.GpuMean()), 9, true) +
           Padded(Milliseconds(f.gpuMax), 9, true);
  };
  const std::string columns = Padded("frames", 7, true) + "  " + Padded("CPU mean", 9, true) +
                              Padded("max", 9, true) + "  " + Padded("GPU mean", 9, true) +
                              Padded("max", 9, true);

  std::string text = "Profile of " + std::to_string(frames_) +
                     " frames (times in ms per frame an effect or group ran in; a draw-group "
                     "effect's hold the group it draws)\n";
  text += "The " + std::to_string(effects.size()) +
          " most expensive effects, by mean CPU + GPU time:\n";
  text += "  " + Padded("effect", nameWidth) + "  " + Padded("group", groupWidth) + "  " +
          Padded("class", classWidth) + "  " + columns + "\n";
  for (const Entry& entry : effects) {
    text += "  " + Padded(entry.first->effect, nameWidth) + "  " +
            Padded(entry.first->group, groupWidth) + "  " +
            Padded(entry.first->className, classWidth) + "  " + figuresText(entry.second) + "\n";
  }
  text += "Groups:\n";
  for (const Entry& entry : groups) {
    // The group's name spans the three name columns and the two gaps of two spaces between them,
    // hence the 4: widths 6, 5 and 5 give 20, and the figures line up with those of the effects.
    text += "  " + Padded(entry.first->group, nameWidth + groupWidth + classWidth + 4) + "  " +
            figuresText(entry.second) + "\n";
  }
  char line[160];
  std::snprintf(line, sizeof line, "Frames over %.1f ms (CPU or GPU): %llu of %llu\n",
                kFrameBudgetUs * 1e-3, static_cast<unsigned long long>(overBudget_),
                static_cast<unsigned long long>(frames_));
  text += line;
  if (!worst_.empty()) text += "The slowest frames:\n";
  for (const FrameCost& frame : worst_) {
    // The strings behind c_str() are temporaries that live until this call ends; a pointer kept in
    // a variable before it would dangle.
    std::snprintf(line, sizeof line, "  frame %llu at %.3f s: CPU %s ms, GPU %s\n",
                  static_cast<unsigned long long>(frame.frame), frame.demoTime,
                  Milliseconds(frame.cpuUs).c_str(),
                  frame.gpuUs >= 0.0 ? (Milliseconds(frame.gpuUs) + " ms").c_str() : "-");
    text += line;
  }
  return text;
}

}  // namespace Mosa
