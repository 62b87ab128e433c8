// The effect profiler: timing the steps of a frame, GPU stamps around
// them, and handing frames over once their GPU times are back.
//
// [SECTION] Frames
// [SECTION] Rows
// [SECTION] The group render's hooks
#include "demo/effect_profiler.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "demo/effect.h"
#include "demo/group.h"

namespace Mosa {

namespace {

CEffectProfiler* g_active = nullptr;

// Frames kept for their lists' room once handed over.
constexpr size_t kSpareFrames = 4;

// The time of a stamp that never came back.
constexpr uint64_t kMissing = std::numeric_limits<uint64_t>::max();

double Microseconds(int64_t nanoseconds) { return static_cast<double>(nanoseconds) * 1e-3; }

}  // namespace

bool ProfileRow::IsGroup() const { return subject && subject->className == kGroupClass; }

CEffectProfiler* GetActiveProfiler() { return g_active; }

CEffectProfiler::CEffectProfiler() = default;

CEffectProfiler::~CEffectProfiler() {
  if (g_active == this) g_active = nullptr;
}

void CEffectProfiler::AddSink(IProfileSink* sink) {
  if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end())
    sinks_.push_back(sink);
}

void CEffectProfiler::RemoveSink(IProfileSink* sink) {
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

CEffectProfiler::Clock CEffectProfiler::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint64_t CEffectProfiler::Stamp() {
  if (!gpu_) return 0;
  // No command went to the GPU since the last stamp: it marks this point
  // too. Consecutive steps share their stamps, halving the queries.
  if (freshStamp_ != 0) return freshStamp_;
  const uint64_t id = gpu_->Place();
  if (id != 0) {
    if (current_.firstStamp == 0) current_.firstStamp = id;
    current_.lastStamp = std::max(current_.lastStamp, id);
  }
  freshStamp_ = id;
  return id;
}

//-----------------------------------------------------------------------------
// [SECTION] Frames
//-----------------------------------------------------------------------------

void CEffectProfiler::BeginFrame(uint64_t frame, double demoTime,
                                 Orka::Platform::GpuTimestamps* gpu) {
  if (inFrame_) EndFrame();
  if (gpu != gpu_) {
    // The old stamps may be gone with their device: never read them again.
    for (Waiting& waiting : waiting_) waiting.gpu = nullptr;
    while (!waiting_.empty()) HandOverFront();
    arrived_.clear();
    backThrough_ = 0;
    gpu_ = gpu;
  }
  inFrame_ = true;
  ++frameSerial_;
  current_ = TakeSpare();
  current_.frame.frame = frame;
  current_.frame.demoTime = demoTime;
  current_.gpu = gpu_;
  freshStamp_ = 0;
  current_.frameBegin = Stamp();
  openGroups_.clear();
  g_active = this;
  frameStart_ = Now();
}

void CEffectProfiler::EndFrame() {
  if (!inFrame_) {
    Poll();
    return;
  }
  current_.frame.cpuUs = Microseconds(Now() - frameStart_);
  current_.frameEnd = Stamp();
  freshStamp_ = 0;  // what runs between frames is not watched
  inFrame_ = false;
  if (g_active == this) g_active = nullptr;
  openGroups_.clear();
  waiting_.push_back(std::move(current_));
  current_ = Waiting{};
  Poll();
}

CEffectProfiler::Waiting CEffectProfiler::TakeSpare() {
  if (spare_.empty()) return Waiting{};
  Waiting waiting = std::move(spare_.back());
  spare_.pop_back();
  // The lists keep their room, so a frame like the last allocates nothing.
  waiting.frame.rows.clear();
  waiting.spans.clear();
  waiting.frame.cpuUs = 0.0;
  waiting.frame.gpuUs = -1.0;
  waiting.frameBegin = waiting.frameEnd = waiting.firstStamp = waiting.lastStamp = 0;
  return waiting;
}

void CEffectProfiler::StoreArrived(bool waitForAll) {
  collected_.clear();
  gpu_->Collect(&collected_, waitForAll);
  for (const Orka::Platform::GpuStamp& stamp : collected_) {
    if (arrived_.empty()) arrivedBase_ = stamp.id;
    if (stamp.id < arrivedBase_) continue;
    while (arrivedBase_ + arrived_.size() < stamp.id) arrived_.push_back(kMissing);
    arrived_.push_back(stamp.nanoseconds);
    backThrough_ = std::max(backThrough_, stamp.id);
  }
}

bool CEffectProfiler::IsBack(const Waiting& waiting) const {
  return !waiting.gpu || waiting.lastStamp == 0 || backThrough_ >= waiting.lastStamp;
}

void CEffectProfiler::Poll() {
  if (gpu_ && !waiting_.empty() && !IsBack(waiting_.back())) StoreArrived(false);
  while (!waiting_.empty() && IsBack(waiting_.front())) HandOverFront();
}

void CEffectProfiler::Finish() {
  if (inFrame_) EndFrame();
  if (gpu_ && !waiting_.empty()) StoreArrived(true);
  while (!waiting_.empty()) HandOverFront();
}

uint64_t CEffectProfiler::TimeOf(uint64_t id) const {
  if (id == 0 || id < arrivedBase_ || id - arrivedBase_ >= arrived_.size()) return kMissing;
  return arrived_[id - arrivedBase_];
}

void CEffectProfiler::AddGpuTimes(Waiting& waiting) const {
  std::vector<ProfileRow>& rows = waiting.frame.rows;
  std::vector<bool> incomplete(rows.size(), false);
  for (const Span& span : waiting.spans) {
    const uint64_t begin = TimeOf(span.begin), end = TimeOf(span.end);
    if (begin == kMissing || end == kMissing) {
      incomplete[span.row] = true;
      continue;
    }
    ProfileRow& row = rows[span.row];
    // A GPU clock that steps back counts as no time.
    const uint64_t elapsed = end > begin ? end - begin : 0;
    row.gpuUs = std::max(row.gpuUs, 0.0) + Microseconds(static_cast<int64_t>(elapsed));
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (incomplete[i]) rows[i].gpuUs = -1.0;
  }
  const uint64_t begin = TimeOf(waiting.frameBegin), end = TimeOf(waiting.frameEnd);
  if (begin != kMissing && end != kMissing)
    waiting.frame.gpuUs = Microseconds(static_cast<int64_t>(end > begin ? end - begin : 0));
}

void CEffectProfiler::HandOverFront() {
  Waiting waiting = std::move(waiting_.front());
  waiting_.pop_front();
  if (waiting.gpu) AddGpuTimes(waiting);
  // The times the frames still waiting can need start at their first stamp.
  uint64_t keepFrom = backThrough_ + 1;
  for (const Waiting& next : waiting_) {
    if (next.firstStamp != 0) {
      keepFrom = next.firstStamp;
      break;
    }
  }
  while (!arrived_.empty() && arrivedBase_ < keepFrom) {
    arrived_.pop_front();
    ++arrivedBase_;
  }
  for (IProfileSink* sink : sinks_) sink->OnProfiledFrame(waiting.frame);
  if (spare_.size() < kSpareFrames) spare_.push_back(std::move(waiting));
}

//-----------------------------------------------------------------------------
// [SECTION] Rows
//-----------------------------------------------------------------------------

uint32_t CEffectProfiler::RowOf(const void* key, const std::string& group,
                                const std::string& name, std::type_index type,
                                const IEffect* effect) {
  auto found = subjectByKey_.find(key);
  Subject* subject = found == subjectByKey_.end() ? nullptr : found->second;
  // A key that now names another object (freed and reused, or renamed)
  // gets a subject of its own.
  if (!subject || subject->type != type || subject->names.group != group ||
      subject->names.effect != name) {
    subject = &subjects_.emplace_back();
    subject->names = {group, name, effect ? effect->GetClassName() : kGroupClass};
    subject->type = type;
    subjectByKey_[key] = subject;
  }
  std::vector<ProfileRow>& rows = current_.frame.rows;
  if (subject->frameSerial != frameSerial_) {
    subject->frameSerial = frameSerial_;
    subject->row = static_cast<uint32_t>(rows.size());
    ProfileRow row;
    row.subject = &subject->names;
    rows.push_back(row);
  }
  return subject->row;
}

const std::string& CEffectProfiler::CurrentGroupName() const {
  static const std::string none;
  if (openGroups_.empty()) return none;
  return current_.frame.rows[openGroups_.back().row].subject->group;
}

//-----------------------------------------------------------------------------
// [SECTION] The group render's hooks
//-----------------------------------------------------------------------------

void CEffectProfiler::EnterGroup(const CGroup& group) {
  const uint32_t row = RowOf(&group, group.name, std::string(), typeid(CGroup), nullptr);
  const uint64_t begin = Stamp();
  openGroups_.push_back(OpenGroup{row, begin, Now()});
}

void CEffectProfiler::GroupSelected() {
  if (openGroups_.empty()) return;
  OpenGroup& open = openGroups_.back();
  const Clock now = Now();
  current_.frame.rows[open.row].runUs += Microseconds(now - open.mark);
  open.mark = now;
}

void CEffectProfiler::GroupLayersDone() {
  if (openGroups_.empty()) return;
  OpenGroup& open = openGroups_.back();
  const Clock now = Now();
  current_.frame.rows[open.row].renderUs += Microseconds(now - open.mark);
  open.mark = now;
}

void CEffectProfiler::LeaveGroup() {
  if (openGroups_.empty()) return;
  const OpenGroup open = openGroups_.back();
  openGroups_.pop_back();
  current_.frame.rows[open.row].postUs += Microseconds(Now() - open.mark);
  const uint64_t end = Stamp();
  current_.spans.push_back(Span{open.row, open.beginStamp, end});
}

void CEffectProfiler::RunStep(IEffect& effect, double groupTime) {
  const uint32_t row = RowOf(&effect, CurrentGroupName(), effect.name, typeid(effect), &effect);
  const uint64_t begin = Stamp();
  freshStamp_ = 0;  // the effect may draw before a group it draws
  const Clock start = Now();
  // An active effect's run step has no part of its own to time.
  Clock activated = start;
  if (!effect.active) {
    effect.ActivateOnce();
    activated = Now();
  }
  effect.Render(groupTime - effect.start);
  const Clock rendered = Now();
  // The effect's own code ran last, even after a group it drew.
  freshStamp_ = 0;
  const uint64_t end = Stamp();
  // Nested groups may have added rows: index again.
  ProfileRow& timed = current_.frame.rows[row];
  timed.runUs += Microseconds(activated - start);
  timed.renderUs += Microseconds(rendered - activated);
  current_.spans.push_back(Span{row, begin, end});
}

void CEffectProfiler::PostRender(IEffect& effect, double groupTime) {
  const uint32_t row = RowOf(&effect, CurrentGroupName(), effect.name, typeid(effect), &effect);
  const uint64_t begin = Stamp();
  freshStamp_ = 0;
  const Clock start = Now();
  effect.PostRender(groupTime);
  const Clock done = Now();
  freshStamp_ = 0;
  const uint64_t end = Stamp();
  current_.frame.rows[row].postUs += Microseconds(done - start);
  current_.spans.push_back(Span{row, begin, end});
}

}  // namespace Mosa
