// Mosa::CEffectProfiler: what each group and effect costs in a frame, on
// the CPU and on the GPU, for `--profile` and the editor's cost strip.
//
// Between BeginFrame and EndFrame the profiler is the active one
// (GetActiveProfiler), and the group render times every step through it.
// Outside a frame, and when no profiler exists, the group render reads no
// clock and places no stamp: profiling costs nothing unless asked for.
//
// CPU times come from the steady clock, split by step. An effect's row:
// run = the run step's own part (Activate() on its first frame), render =
// Render(), post = PostRender(). A group's row: run = choosing the effects
// whose window holds the time, render = the eight layer passes, post = the
// post pass. Times are inclusive: a draw-group effect's and a group's hold
// the effects they run (with the cost of timing those). An effect or group
// that runs more than once in a frame gets one row with the sums.
//
// GPU times come from stamps placed before and after each timed step on
// the device's GpuTimestamps (one stamp ends a step and begins the next
// when nothing ran between them); a row's GPU time is the sum of its spans.
// The stamps come back some frames later, so a frame is handed to the
// sinks once all of its stamps are back, frames in order; Finish waits for
// the last ones at the end of a run.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/device.h"

namespace Mosa {

class CGroup;
class IEffect;

// Who a row is about. Effects: the group that ran it, its name and class.
// Groups: the group's name, no effect name, and the class kGroupClass.
struct ProfileSubject {
  std::string group;
  std::string effect;
  std::string className;
};

// The class of a group's row: the type name a document stores for groups.
inline constexpr const char* kGroupClass = "CGroup";

struct ProfileRow {
  const ProfileSubject* subject = nullptr;  // lives as long as the profiler
  double runUs = 0.0, renderUs = 0.0, postUs = 0.0;
  double gpuUs = -1.0;  // negative: no GPU time known
  double CpuUs() const { return runUs + renderUs + postUs; }
  bool HasGpu() const { return gpuUs >= 0.0; }
  bool IsGroup() const;
};

struct ProfileFrame {
  uint64_t frame = 0;
  double demoTime = 0.0;
  double cpuUs = 0.0;   // BeginFrame to EndFrame
  double gpuUs = -1.0;  // the frame's first GPU stamp to its last; negative: unknown
  // In the order they first ran: a group's row comes before its effects'.
  std::vector<ProfileRow> rows;
  bool HasGpu() const { return gpuUs >= 0.0; }
};

// Receives the frames once they are complete.
class IProfileSink {
 public:
  virtual void OnProfiledFrame(const ProfileFrame& frame) = 0;

 protected:
  ~IProfileSink() = default;
};

class CEffectProfiler {
 public:
  CEffectProfiler();
  ~CEffectProfiler();
  CEffectProfiler(const CEffectProfiler&) = delete;
  CEffectProfiler& operator=(const CEffectProfiler&) = delete;

  // Sinks are not owned; each hears every frame completed after it was added.
  void AddSink(IProfileSink* sink);
  void RemoveSink(IProfileSink* sink);

  // Times the frame numbered frame at demoTime until EndFrame. gpu gives
  // the GPU stamps (null: CPU times only); when it differs from the last
  // frame's, frames still waiting for the old one are handed over without
  // GPU times, and the old one is not touched again.
  void BeginFrame(uint64_t frame, double demoTime, Orka::Platform::GpuTimestamps* gpu);
  // Ends the frame being timed, if any, then polls.
  void EndFrame();
  // Hands over the frames whose GPU times are all back, without waiting.
  void Poll();
  // Waits for every GPU time still out and hands every frame over (the end
  // of a run; the device's context must still be current).
  void Finish();
  // Frames ended but not handed over yet.
  size_t FramesWaiting() const { return waiting_.size(); }

  // The group render's hooks, for the frame being timed.
  void EnterGroup(const CGroup& group);
  // The selection of the group entered last is done; its layer passes start.
  void GroupSelected();
  // Its layer passes are done; the post pass starts.
  void GroupLayersDone();
  // Its post pass is done.
  void LeaveGroup();
  // The run step of effect (see IEffect::RunStep), timed.
  void RunStep(IEffect& effect, double groupTime);
  // PostRender of effect, timed.
  void PostRender(IEffect& effect, double groupTime);

 private:
  using Clock = int64_t;  // steady-clock nanoseconds
  struct Span {
    uint32_t row;
    uint64_t begin, end;  // stamp ids; 0: refused
  };
  struct Waiting {
    ProfileFrame frame;
    std::vector<Span> spans;
    uint64_t frameBegin = 0, frameEnd = 0;  // the frame's own stamps
    uint64_t firstStamp = 0, lastStamp = 0;  // lowest and highest ids placed
    Orka::Platform::GpuTimestamps* gpu = nullptr;  // null: no GPU times
  };
  struct Subject {
    ProfileSubject names;
    std::type_index type = typeid(void);
    uint64_t frameSerial = 0;  // the frame whose row is below
    uint32_t row = 0;
  };
  struct OpenGroup {
    uint32_t row;
    uint64_t beginStamp;
    Clock mark;  // end of the last step
  };

  static Clock Now();
  uint64_t Stamp();
  uint32_t RowOf(const void* key, const std::string& group, const std::string& name,
                 std::type_index type, const IEffect* effect);
  const std::string& CurrentGroupName() const;
  // A frame to fill: one handed over before, emptied, or a new one.
  Waiting TakeSpare();
  // Takes the stamps that are back from the device.
  void StoreArrived(bool waitForAll);
  // Whether every stamp of the frame is back (or it has none to wait for).
  bool IsBack(const Waiting& waiting) const;
  // The time of a stamp that is back; kMissing otherwise.
  uint64_t TimeOf(uint64_t id) const;
  void AddGpuTimes(Waiting& waiting) const;
  // Hands the oldest waiting frame to the sinks.
  void HandOverFront();

  std::vector<IProfileSink*> sinks_;
  std::deque<Subject> subjects_;  // stable addresses for the rows
  std::unordered_map<const void*, Subject*> subjectByKey_;

  bool inFrame_ = false;
  uint64_t frameSerial_ = 0;
  Clock frameStart_ = 0;
  Waiting current_;
  std::vector<OpenGroup> openGroups_;
  Orka::Platform::GpuTimestamps* gpu_ = nullptr;
  // The last stamp, while no effect code has run since (0 otherwise).
  uint64_t freshStamp_ = 0;

  std::deque<Waiting> waiting_;
  std::vector<Waiting> spare_;
  // Times of the stamps back so far, by id from arrivedBase_ on (kMissing
  // for an id that never came), and the scratch list Collect fills.
  std::deque<uint64_t> arrived_;
  uint64_t arrivedBase_ = 1;
  uint64_t backThrough_ = 0;  // the highest id back so far
  std::vector<Orka::Platform::GpuStamp> collected_;
};

// The profiler timing the current frame; null outside BeginFrame and
// EndFrame, or with none.
CEffectProfiler* GetActiveProfiler();

}  // namespace Mosa
