// Orka::Zef::CMeshGeometry: the vertices of a mesh on the device, as the
// mesh modifiers produce them and the effects draw them. A triangle list of
// scene vertices (vertices 3k, 3k+1 and 3k+2 form triangle k; a remainder of
// one or two is unused) in a managed vertex buffer, which survives device
// resets, and an optional animation track of world matrices, one per frame
// at 30 frames per second.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/device.h"

namespace Orka::Zef {

class CMeshGeometry {
 public:
  static constexpr double kTrackFramesPerSecond = 30.0;

  CMeshGeometry() = default;
  ~CMeshGeometry();
  CMeshGeometry(const CMeshGeometry&) = delete;
  CMeshGeometry& operator=(const CMeshGeometry&) = delete;

  // Makes room for vertexCount vertices when the count differs: the old
  // buffer goes and a new one is made (contents undefined). False when no
  // buffer could be made; the geometry then has none and keeps its old
  // count. A count of 0 leaves no buffer.
  bool Resize(uint32_t vertexCount);

  // Locks all vertices for writing (Lock) or reading (LockReadOnly). False,
  // and nothing locked, when there is no buffer, it is locked already or the
  // device refuses.
  bool Lock();
  bool LockReadOnly() const;
  void Unlock() const;
  bool IsLocked() const { return locked_; }
  // The locked vertices (GetVertexCount() of them); null when not locked.
  // The writable form is null under a read-only lock.
  Platform::SceneVertex* GetVertices();
  const Platform::SceneVertex* GetVertices() const;

  // Draws the triangles at time t (seconds): unless ignoreTrack or the track
  // is empty, the track's matrix for t becomes the engine's world transform.
  // Culling is turned off; the engine's current effect (or the fixed
  // pipeline) draws the buffer once per pass. Nothing happens without a
  // buffer.
  void Draw(double t, bool ignoreTrack);
  // Index of the track matrix for time t: trunc(t * 30) modulo the track
  // length (0 for an empty track).
  uint32_t TrackFrameAt(double t) const;

  uint32_t GetVertexCount() const { return vertexCount_; }
  Platform::VertexBuffer* GetVertexBuffer() const { return vertexBuffer_.get(); }
  std::vector<Platform::Matrix>& Track() { return track_; }
  const std::vector<Platform::Matrix>& Track() const { return track_; }

 private:
  bool LockBuffer(bool readOnly) const;

  uint32_t vertexCount_ = 0;
  std::unique_ptr<Platform::VertexBuffer> vertexBuffer_;
  std::vector<Platform::Matrix> track_;
  // Lock state, changed by read-only locks of a geometry others only read.
  mutable void* lockedData_ = nullptr;
  mutable bool locked_ = false;
  mutable bool lockedReadOnly_ = false;
};

}  // namespace Orka::Zef
