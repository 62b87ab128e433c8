// Screen-space polylines.
#include "platform/gl/gl_line.h"

#include <cmath>

#include "platform/gl/gl_api.h"

namespace Orka::Platform {

Result GLLine::SetWidth(float width) {
  if (!DeviceRules::AcceptsLineWidth(width)) return kFail;
  width_ = width;
  return kOk;
}

Result GLLine::Begin() {
  if (!link_->device) return kFail;
  vertices_.clear();
  pieces_.clear();
  begun_ = true;
  return kOk;
}

Result GLLine::End() {
  GLDevice* device = link_->device;
  const bool begun = begun_;
  begun_ = false;
  if (!device) return kFail;
  if (!begun) return kOk;
  return device->DrawOverlays(vertices_.data(), uint32_t(vertices_.size()), pieces_.data(),
                              pieces_.size(), device->whiteTexture_);
}

Result GLLine::Draw(const LinePoint* points, uint32_t count, Color color) {
  GLDevice* device = link_->device;
  if (!device || !DeviceRules::AcceptsLinePoints(points, count)) return kFail;
  if (count < 2) return kOk;
  if (!begun_) {
    vertices_.clear();
    pieces_.clear();
  }
  const uint32_t first = uint32_t(vertices_.size());
  uint32_t glMode = GL_LINE_STRIP;
  if (width_ <= 1.0f) {
    for (uint32_t i = 0; i < count; ++i)
      vertices_.push_back(ScreenVertex{points[i].x, points[i].y, 0.0f, 1.0f, color, 0.0f, 0.0f});
  } else {
    glMode = GL_TRIANGLES;
    const float half = width_ * 0.5f;
    for (uint32_t i = 0; i + 1 < count; ++i) {
      const LinePoint& p = points[i];
      const LinePoint& q = points[i + 1];
      const float dx = q.x - p.x, dy = q.y - p.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      if (length <= 0.0f) continue;
      const float nx = -dy / length * half, ny = dx / length * half;
      const ScreenVertex a{p.x + nx, p.y + ny, 0.0f, 1.0f, color, 0.0f, 0.0f},
          b{q.x + nx, q.y + ny, 0.0f, 1.0f, color, 0.0f, 0.0f},
          c{q.x - nx, q.y - ny, 0.0f, 1.0f, color, 0.0f, 0.0f},
          d{p.x - nx, p.y - ny, 0.0f, 1.0f, color, 0.0f, 0.0f};
      vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    }
  }
  const uint32_t added = uint32_t(vertices_.size()) - first;
  // A strip of two points is one segment, as GL draws it from a line list
  // too: following segments join one list, drawn in one call.
  if (glMode == GL_LINE_STRIP && added == 2) glMode = GL_LINES;
  if (glMode == GL_LINES && !pieces_.empty() && pieces_.back().glMode == GL_LINES)
    pieces_.back().count += added;
  else if (added)
    pieces_.push_back(GLDevice::OverlayPiece{glMode, first, added});
  if (begun_) return kOk;
  return device->DrawOverlays(vertices_.data(), uint32_t(vertices_.size()), pieces_.data(),
                              pieces_.size(), device->whiteTexture_);
}

std::unique_ptr<Line> GLDevice::CreateLine() { return std::make_unique<GLLine>(link_); }

}  // namespace Orka::Platform
