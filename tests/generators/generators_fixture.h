// Fixtures of the generator tests: an engine on a recording device, a demo
// player whose time the test sets, a scratch folder for image and scene
// files, and every process-wide piece of the generators (random generator,
// growth texture, scene cache, maps, texture cache) back at its start.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/demo_player.h"
#include "engine/mesh_geometry.h"
#include "engine/texture.h"
#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier_empty_texture.h"
#include "patterns/random.h"
#include "platform/recording/recording_device.h"
#include "platform/services/recording_services.h"
#include "tests/support/device_framework.h"

namespace generators_test {

namespace Platform = Orka::Platform;
using Platform::SceneVertex;

// The program's generator, replayed from its initial state, to predict the
// draws the code under test makes.
class MirrorRandom {
 public:
  int32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
  }
  // The value the next draw will give, without drawing.
  int32_t Peek() const {
    MirrorRandom copy = *this;
    return copy.Next();
  }

 private:
  uint32_t state_ = 1;
};

class TestPlayer : public Mosa::IDemoPlayer {
 public:
  double GetDemoTime() const override { return time; }
  Mosa::CDemo* GetDemo() const override { return nullptr; }
  double time = 0.0;
};

class GeneratorsTest : public ::testing::Test {
 protected:
  GeneratorsTest() {
    ResetProcessState();
    Orka::Zef::CZefResource::GetResourceList().ForEach(
        [](Orka::Zef::CZefResource* resource) { resource->OnResetDevice(); });
    engine.ResetEngine(&device);
    Mosa::SetDemoPlayer(&player);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             (std::string("mosa_generators_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~GeneratorsTest() override {
    Mosa::SetDemoPlayer(nullptr);
    ResetProcessState();
    std::filesystem::remove_all(folder);
  }

  static void ResetProcessState() {
    Orka::Patterns::ResetRandom();
    Mosa::ResetGrowthTexture();
    Mosa::ResetSceneCache();
    Mosa::GetTextureMap().clear();
    Mosa::GetMeshMap().clear();
    Orka::Zef::DestroyCachedTextures();
  }

  std::string PathOf(const std::string& fileName) const { return (folder / fileName).string(); }

  // A geometry holding the given vertices and track.
  void Fill(Orka::Zef::CMeshGeometry& geometry, const std::vector<SceneVertex>& vertices,
            const std::vector<Platform::Matrix>& track = {}) {
    ASSERT_TRUE(geometry.Resize(static_cast<uint32_t>(vertices.size())));
    if (!vertices.empty()) {
      ASSERT_TRUE(geometry.Lock());
      for (size_t i = 0; i < vertices.size(); ++i) geometry.GetVertices()[i] = vertices[i];
      geometry.Unlock();
    }
    geometry.Track() = track;
  }

  // The vertices of a geometry, read through a read-only lock.
  static std::vector<SceneVertex> VerticesOf(const Orka::Zef::CMeshGeometry& geometry) {
    std::vector<SceneVertex> vertices;
    if (geometry.GetVertexCount() == 0 || !geometry.LockReadOnly()) return vertices;
    vertices.assign(geometry.GetVertices(), geometry.GetVertices() + geometry.GetVertexCount());
    geometry.Unlock();
    return vertices;
  }

  std::string DebugText() const { return services.debugOutput.DebugText(); }

  Platform::ScopedRecordingServices services;
  Platform::RecordingDevice device{1024, 768};
  Orka::Testing::DeviceFramework framework{&device};
  Orka::Zef::CZef engine;
  TestPlayer player;
  std::filesystem::path folder;
};

inline Platform::Matrix Translation(float x, float y, float z) {
  Platform::Matrix m = Platform::Matrix::Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

}  // namespace generators_test
