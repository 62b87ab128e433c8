// Screen-space polylines of the GL device, in pixels, blended with the
// colour's alpha over the picture. Width 1 draws GL lines (core profiles
// only draw 1-pixel lines); wider lines are drawn as quads per segment.
// The polylines drawn between Begin and End reach GL at End: their
// vertices are streamed in one go and drawn in order, with the render
// states set at End (callers change none in between), and consecutive
// two-point lines go as one line list. A Draw outside Begin and End draws
// at once.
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
  Result Begin() override;
  Result Draw(const LinePoint* points, uint32_t count, Color color) override;
  Result End() override;
  void OnLostDevice() override {}
  void OnResetDevice() override {}

 private:
  std::shared_ptr<GLDeviceLink> link_;
  float width_ = 1.0f;
  bool begun_ = false;
  // The vertices of the polylines waiting for End (of one, outside Begin
  // and End), and the draws they make; both reused between frames.
  std::vector<ScreenVertex> vertices_;
  std::vector<GLDevice::OverlayPiece> pieces_;
};

}  // namespace Orka::Platform
