// Mesh geometry on the recording device: buffer sizing and its failures,
// locking, the animation track's frame for a time, and one draw per pass.
#include "engine/mesh_geometry.h"

#include <gtest/gtest.h>

#include "engine/matrix.h"
#include "engine_fixture.h"

namespace {

namespace Platform = Orka::Platform;
using Orka::Zef::CMeshGeometry;
using Platform::CallKind;

class MeshGeometryTest : public engine_test::RecordingEngineTest {
 protected:
  // A geometry of two triangles written through a lock.
  void Fill(CMeshGeometry& mesh) {
    ASSERT_TRUE(mesh.Resize(6));
    ASSERT_TRUE(mesh.Lock());
    Platform::SceneVertex* v = mesh.GetVertices();
    ASSERT_NE(v, nullptr);
    for (uint32_t i = 0; i < 6; ++i)
      v[i] = Platform::SceneVertex{float(i), 0, 0, 0, 0, -1, 0, 0};
    mesh.Unlock();
  }
};

TEST_F(MeshGeometryTest, ResizeMakesAManagedBufferOfSceneVertices) {
  CMeshGeometry mesh;
  ASSERT_TRUE(mesh.Resize(9));
  EXPECT_EQ(mesh.GetVertexCount(), 9u);
  const auto created = device.CallsOf(CallKind::kCreateVertexBuffer);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].bytes, 9u * 32u);
  EXPECT_EQ(created[0].fvf, Platform::kFvfSceneVertex);
  EXPECT_EQ(created[0].pool, Platform::Pool::kManaged);

  // The same count keeps the buffer.
  ASSERT_TRUE(mesh.Resize(9));
  EXPECT_EQ(device.CountOf(CallKind::kCreateVertexBuffer), 1u);
  // Zero leaves none.
  ASSERT_TRUE(mesh.Resize(0));
  EXPECT_EQ(mesh.GetVertexBuffer(), nullptr);
  EXPECT_EQ(device.LiveVertexBuffers(), 0);
}

TEST_F(MeshGeometryTest, FailedBufferKeepsTheCountAndDrawsNothing) {
  CMeshGeometry mesh;
  Fill(mesh);
  device.InjectFailure(CallKind::kCreateVertexBuffer);
  EXPECT_FALSE(mesh.Resize(12));
  EXPECT_EQ(mesh.GetVertexCount(), 6u);
  EXPECT_EQ(mesh.GetVertexBuffer(), nullptr);
  EXPECT_FALSE(mesh.Lock());

  device.ClearLog();
  mesh.Draw(0.0, false);
  EXPECT_TRUE(device.Calls().empty());

  // Asking again for the kept count once the device recovers makes a buffer.
  device.ClearFailures();
  EXPECT_TRUE(mesh.Resize(6));
  EXPECT_NE(mesh.GetVertexBuffer(), nullptr);
}

TEST_F(MeshGeometryTest, LocksForWritingAndForReading) {
  CMeshGeometry mesh;
  Fill(mesh);
  EXPECT_FALSE(mesh.IsLocked());
  EXPECT_EQ(mesh.GetVertices(), nullptr);

  const CMeshGeometry& input = mesh;
  ASSERT_TRUE(input.LockReadOnly());
  EXPECT_FALSE(mesh.Lock());  // already locked
  ASSERT_NE(input.GetVertices(), nullptr);
  EXPECT_EQ(input.GetVertices()[4].x, 4.0f);
  EXPECT_EQ(mesh.GetVertices(), nullptr);  // no writing under a read lock
  input.Unlock();
  EXPECT_EQ(device.CallsOf(CallKind::kVertexBufferLock).back().readOnly, true);
}

TEST_F(MeshGeometryTest, TrackFrameFollowsTimeAtThirtyFramesPerSecond) {
  CMeshGeometry mesh;
  Fill(mesh);
  for (int i = 0; i < 10; ++i)
    mesh.Track().push_back(Orka::Math::MatrixTranslation(float(i), 0, 0));

  struct Case {
    double t;
    uint32_t frame;
  };
  // trunc(30) mod 10, trunc(10.2) mod 10, trunc(6) mod 10, and a time
  // before the start wrapping as an unsigned count (2^32 - 3 mod 10).
  const Case cases[] = {{1.0, 0}, {0.34, 0}, {0.2, 6}, {0.0, 0}, {0.299, 8}, {-0.1, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(mesh.TrackFrameAt(c.t), c.frame) << "t = " << c.t;
    engine.SetWorld(Platform::Matrix::Identity());
    mesh.Draw(c.t, false);
    EXPECT_EQ(engine.World(), mesh.Track()[c.frame]) << "t = " << c.t;
  }

  // The caller's own world stays when the track is ignored.
  const Platform::Matrix own = Orka::Math::MatrixRotationY(1.0f);
  engine.SetWorld(own);
  mesh.Draw(0.2, true);
  EXPECT_EQ(engine.World(), own);
}

TEST_F(MeshGeometryTest, DrawsTheTrianglesWithCullingOffAndTheFixedPipeline) {
  CMeshGeometry mesh;
  Fill(mesh);
  device.ClearLog();
  mesh.Draw(0.0, false);

  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].kind, CallKind::kDrawPrimitive);
  EXPECT_EQ(draws[0].primitive, Platform::PrimitiveType::kTriangleList);
  EXPECT_EQ(draws[0].primitiveCount, 2u);
  EXPECT_EQ(draws[0].startVertex, 0u);
  EXPECT_EQ(draws[0].draw.cullMode, Platform::kCullNone);
  EXPECT_EQ(draws[0].draw.fvf, Platform::kFvfSceneVertex);
  EXPECT_FALSE(draws[0].draw.lighting);
  uint32_t stride = 0;
  EXPECT_EQ(device.GetStreamSource(0, nullptr, &stride), mesh.GetVertexBuffer());
  EXPECT_EQ(stride, 32u);
}

TEST_F(MeshGeometryTest, DrawsOncePerPassOfTheCurrentEffect) {
  device.SetEffectPassCount(2);
  auto effect = MakeEffect();
  ASSERT_NE(effect, nullptr);

  CMeshGeometry mesh;
  Fill(mesh);
  engine.SetCurrentEffect(effect.get(), "Specular");
  device.ClearLog();
  mesh.Draw(0.0, false);
  engine.SetCurrentEffect(nullptr, "");

  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 2u);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(draws[pass].draw.effect, effect.get());
    EXPECT_EQ(draws[pass].draw.pass, pass);
  }
  EXPECT_EQ(device.CountOf(CallKind::kEffectBegin), 1u);
  EXPECT_EQ(device.CountOf(CallKind::kEffectEndPass), 2u);
  EXPECT_EQ(device.CountOf(CallKind::kEffectEnd), 1u);
}

}  // namespace
