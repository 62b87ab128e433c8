// Mesh geometry: the vertex buffer's life, locking, and drawing through the
// engine's current effect.
#include "engine/mesh_geometry.h"

#include <cmath>
#include <limits>

#include "engine/zef.h"

namespace Orka::Zef {
namespace {

// Keeps a mesh's vertices in a device buffer that callers fill under a lock and then draw as
// triangles. Resize makes the buffer, a lock opens it to GetVertices, and Unlock must come before
// Draw, which skips a locked buffer. Both kinds of lock share one state, so either excludes the
// other. The device is fetched from the engine at each use and not kept.
constexpr uint32_t kStride = sizeof(Platform::SceneVertex);

Platform::Device* EngineDevice() {
  CZef* engine = GetEngine();
  return engine ? engine->GetDevice() : nullptr;
}

}  // namespace

CMeshGeometry::~CMeshGeometry() { Unlock(); }

bool CMeshGeometry::Resize(uint32_t vertexCount) {
  // A geometry whose last resize failed has no buffer for its count: try
  // again rather than keep drawing nothing.
  if (vertexCount == vertexCount_ && (vertexBuffer_ || vertexCount == 0)) return true;
  // Unlocking needs the old buffer, so it comes before the reset; pointers from GetVertices end
  // here.
  Unlock();
  vertexBuffer_.reset();
  if (vertexCount == 0) {
    vertexCount_ = 0;
    return true;
  }
  Platform::Device* device = EngineDevice();
  // The division keeps the byte size below from wrapping in 32 bits.
  if (!device || vertexCount > std::numeric_limits<uint32_t>::max() / kStride) return false;
  vertexBuffer_ = device->CreateVertexBuffer(vertexCount * kStride, Platform::kFvfSceneVertex,
                                             Platform::Pool::kManaged);
  if (!vertexBuffer_) return false;
  vertexCount_ = vertexCount;
  return true;
}

bool CMeshGeometry::LockBuffer(bool readOnly) const {
  if (!vertexBuffer_ || locked_) return false;
  void* data = nullptr;
  if (!Platform::Succeeded(vertexBuffer_->Lock(&data, readOnly)) || !data) return false;
  lockedData_ = data;
  locked_ = true;
  lockedReadOnly_ = readOnly;
  return true;
}

bool CMeshGeometry::Lock() { return LockBuffer(false); }

bool CMeshGeometry::LockReadOnly() const { return LockBuffer(true); }

void CMeshGeometry::Unlock() const {
  if (!locked_) return;
  if (vertexBuffer_) vertexBuffer_->Unlock();
  lockedData_ = nullptr;
  locked_ = false;
  lockedReadOnly_ = false;
}

Platform::SceneVertex* CMeshGeometry::GetVertices() {
  // A non-const object picks this overload, so reading under LockReadOnly needs a const reference.
  return locked_ && !lockedReadOnly_ ? static_cast<Platform::SceneVertex*>(lockedData_)
                                     : nullptr;
}

const Platform::SceneVertex* CMeshGeometry::GetVertices() const {
  return locked_ ? static_cast<const Platform::SceneVertex*>(lockedData_) : nullptr;
}

uint32_t CMeshGeometry::TrackFrameAt(double t) const {
  if (track_.empty()) return 0;
  // The frame number as an unsigned 32-bit count: negative times wrap as
  // they would in 32-bit arithmetic, non-finite or huge ones give frame 0.
  const double frame = std::trunc(t * kTrackFramesPerSecond);
  uint32_t k = 0;
  // The bound lies below 2^63, so the cast to int64_t is defined. With 10 matrices, t = -0.05
  // gives frame -1, which wraps to 4294967295 and picks matrix 5.
  if (std::isfinite(frame) && std::fabs(frame) < 9.0e18)
    k = static_cast<uint32_t>(static_cast<int64_t>(frame));
  return k % static_cast<uint32_t>(track_.size());
}

void CMeshGeometry::Draw(double t, bool ignoreTrack) {
  CZef* engine = GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!vertexBuffer_ || locked_ || !device) return;
  // Must precede BeginEffect, which binds the transforms. Without a track the world transform
  // stays as the caller set it.
  if (!ignoreTrack && !track_.empty()) engine->SetWorld(track_[TrackFrameAt(t)]);

  device->SetRenderState(Platform::RenderState::kCullMode, Platform::kCullNone);
  device->SetFvf(Platform::kFvfSceneVertex);
  // Whole triangles only: 8 vertices give 2.
  const uint32_t triangles = vertexCount_ / 3;
  const uint32_t passes = engine->BeginEffect();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    engine->BeginPass(pass);
    device->SetStreamSource(0, vertexBuffer_.get(), 0, kStride);
    if (triangles > 0) device->DrawPrimitive(Platform::PrimitiveType::kTriangleList, 0, triangles);
    engine->EndPass();
  }
  engine->End();
}

}  // namespace Orka::Zef
