// What a profiled run reports: CProfileCsv writes every row of every frame
// to a CSV file, CProfileSummary keeps the figures of the summary printed
// at the end. Both are sinks of the effect profiler.
//
// The CSV file: one header line, then one line per row of a frame (every
// effect and every group that ran in it), frames in order:
//   frame,demo_time,group,effect,class,cpu_run_us,cpu_render_us,cpu_post_us,gpu_us
// demo_time in seconds, times in microseconds; gpu_us is empty when the
// GPU time is unknown; a group's line has an empty effect and the class
// "CGroup". Fields holding a comma, a quote or a line break are quoted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "demo/effect_profiler.h"

namespace Mosa {

class CProfileCsv : public IProfileSink {
 public:
  static constexpr const char* kHeader =
      "frame,demo_time,group,effect,class,cpu_run_us,cpu_render_us,cpu_post_us,gpu_us";

  CProfileCsv() = default;
  ~CProfileCsv();
  CProfileCsv(const CProfileCsv&) = delete;
  CProfileCsv& operator=(const CProfileCsv&) = delete;

  // Creates (or empties) the file and writes the header. False, with a
  // one-line reason in *error, when it cannot be written.
  bool Open(const std::string& path, std::string* error);
  void OnProfiledFrame(const ProfileFrame& frame) override;
  // Writes what the buffer holds and closes the file. False, with the
  // reason in *error, when any write failed.
  bool Close(std::string* error);

  const std::string& Path() const { return path_; }
  uint64_t RowsWritten() const { return rows_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string line_;  // reused for every line
  uint64_t rows_ = 0;
  int writeError_ = 0;  // errno of the first failed write
};

class CProfileSummary : public IProfileSink {
 public:
  // A frame whose CPU or GPU time is over this misses a 60 Hz display.
  static constexpr double kFrameBudgetUs = 16600.0;
  static constexpr size_t kMostExpensive = 10;
  static constexpr size_t kWorstFrames = 5;

  void OnProfiledFrame(const ProfileFrame& frame) override;
  // The summary, several lines: the most expensive effects (mean and
  // maximum CPU and GPU time per frame they ran in), every group the same
  // way, and the frames over budget with the worst of them.
  std::string Text() const;

  uint64_t Frames() const { return frames_; }
  uint64_t FramesOverBudget() const { return overBudget_; }

  struct Figures {
    uint64_t frames = 0;      // frames it ran in
    double cpuSum = 0.0, cpuMax = 0.0;
    uint64_t gpuFrames = 0;   // of those, frames with a GPU time
    double gpuSum = 0.0, gpuMax = 0.0;
    double CpuMean() const { return frames ? cpuSum / static_cast<double>(frames) : 0.0; }
    double GpuMean() const { return gpuFrames ? gpuSum / static_cast<double>(gpuFrames) : 0.0; }
  };
  struct FrameCost {
    uint64_t frame = 0;
    double demoTime = 0.0, cpuUs = 0.0, gpuUs = -1.0;
    double Cost() const { return cpuUs > gpuUs ? cpuUs : gpuUs; }
  };
  // By subject, for tests.
  const std::map<const ProfileSubject*, Figures>& BySubject() const { return figures_; }
  // The worst frames, worst first.
  const std::vector<FrameCost>& WorstFrames() const { return worst_; }

 private:
  std::map<const ProfileSubject*, Figures> figures_;
  std::vector<FrameCost> worst_;
  uint64_t frames_ = 0, overBudget_ = 0;
};

}  // namespace Mosa
