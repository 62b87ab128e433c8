// GLTimestamps: GPU time stamps on GL_TIMESTAMP query objects.
//
// Each stamp is a glQueryCounter on a query object taken from a ring; the
// ring is read from its oldest end, and only stamps whose result is
// available are handed out, so reading never waits for the GPU (unless the
// caller asks to wait for all). Query objects come back to the ring once
// read. The ring grows while the GPU lags behind, up to a bound: beyond it
// a stamp is refused rather than waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/device.h"

namespace Orka::Platform {

class GLTimestamps final : public GpuTimestamps {
 public:
  // Stamps waiting for the GPU at most; one more is refused (id 0).
  static constexpr uint32_t kMaxPending = 1u << 16;

  // Null when the current context's GL_TIMESTAMP counter has no bits.
  // beforeStamp runs before each stamp is placed: draws the device still
  // holds back must reach GL first, or their time lands after the stamp.
  static std::unique_ptr<GLTimestamps> Create(std::function<void()> beforeStamp = {});
  ~GLTimestamps() override;
  GLTimestamps(const GLTimestamps&) = delete;
  GLTimestamps& operator=(const GLTimestamps&) = delete;

  uint64_t Place() override;
  void Collect(std::vector<GpuStamp>* arrived, bool waitForAll) override;

  // Query objects made so far (the ring's size).
  uint32_t QueryObjects() const { return static_cast<uint32_t>(queries_.size()); }
  uint32_t Pending() const { return count_; }

 private:
  GLTimestamps() = default;
  // Makes room for one more pending stamp; false at the bound.
  bool Grow();

  std::function<void()> beforeStamp_;
  std::vector<uint32_t> queries_;  // the ring of query objects
  uint32_t oldest_ = 0;            // ring index of the oldest pending stamp
  uint32_t count_ = 0;             // pending stamps
  uint64_t nextId_ = 1;            // id of the next stamp placed
};

}  // namespace Orka::Platform
