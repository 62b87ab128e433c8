// Screen-space polylines of the GL device, in pixels, blended with the
// colour's alpha over the picture. Width 1 draws GL lines (core profiles
// only draw 1-pixel lines); wider lines are drawn as quads per segment.
#pragma once

#include <memory>
#include <vector>

#include "platform/device.h"
#include "platform/gl/gl_device.h"

namespace Orka::Platform {

class GLLine final : public Line {
 public:
  explicit GLLine(std::shared_ptr<GLDeviceLink> link) : link_(std::move(link)) {}

  Result SetWidth(float width) override;
  Result Begin() override { return link_->device ? kOk : kFail; }
  Result Draw(const LinePoint* points, uint32_t count, Color color) override;
  Result End() override { return link_->device ? kOk : kFail; }
  void OnLostDevice() override {}
  void OnResetDevice() override {}

 private:
  std::shared_ptr<GLDeviceLink> link_;
  float width_ = 1.0f;
  std::vector<ScreenVertex> vertices_;  // reused between draws
};

}  // namespace Orka::Platform
