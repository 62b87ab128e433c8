// The stage the scene-effect tests play on: an engine on a recording device
// of 1024 x 768 reached through the process-wide framework, recording
// services, a demo player holding a demo of its own, clean process-wide maps
// and random generator, and helpers that put texture objects and mesh
// objects of known content where the effects look them up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "base/demo_player.h"
#include "effects/effect_draw_group.h"
#include "engine/mesh_geometry.h"
#include "engine/texture.h"
#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "patterns/random.h"
#include "platform/recording/recording_device.h"
#include "platform/services/recording_services.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/device_framework.h"

namespace Mosa::Testing {

namespace Platform = Orka::Platform;

// A texture step that hands out a texture the test chose.
class CFixedTextureModifier : public CTextureModifier<CFixedTextureModifier> {
 public:
  static constexpr const char* kClassName = "Mosa::CFixedTextureModifier";
  explicit CFixedTextureModifier(Orka::Zef::CTexture* texture = nullptr) : texture_(texture) {}
  Orka::Zef::CTexture* Apply(Orka::Zef::CTexture*) override {
    ++applied;
    return texture_;
  }
  int applied = 0;

 private:
  Orka::Zef::CTexture* texture_;
};

// A mesh step that builds a fixed triangle list with an optional track.
class CFixedMeshModifier : public CMeshModifier<CFixedMeshModifier> {
 public:
  static constexpr const char* kClassName = "Mosa::CFixedMeshModifier";
  CFixedMeshModifier(std::vector<Platform::SceneVertex> vertices,
                     std::vector<Platform::Matrix> track)
      : vertices_(std::move(vertices)), track_(std::move(track)) {}
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry*) override {
    if (output.Resize(static_cast<uint32_t>(vertices_.size())) && output.Lock()) {
      std::copy(vertices_.begin(), vertices_.end(), output.GetVertices());
      output.Unlock();
    }
    output.Track() = track_;
    return &output;
  }

 private:
  std::vector<Platform::SceneVertex> vertices_;
  std::vector<Platform::Matrix> track_;
};

// The parameter set of type T of an effect, for reading and setting its
// parameters from outside.
template <class T>
Orka::Patterns::CParametrizableAgregation<T>& Params(Orka::Patterns::CParametrizable& object) {
  return object;
}

// One triangle in the z = 0 plane.
inline std::vector<Platform::SceneVertex> OneTriangle() {
  return {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
}

// A matrix whose every element is value, to tell track matrices apart.
inline Platform::Matrix Filled(float value) {
  Platform::Matrix m;
  for (auto& row : m.m)
    for (float& element : row) element = value;
  return m;
}

class SceneEffectTest : public ::testing::Test {
 protected:
  SceneEffectTest() {
    ResetDemoModel();
    Orka::Patterns::ResetRandom();
    CEffectDrawGroup::ResetReports();
    player.demo = &demo;
    SetDemoPlayer(&player);
    ResetDevice();
    device.ClearLog();  // the tests look at what the effects do
  }
  ~SceneEffectTest() override {
    engine.SetCurrentEffect(nullptr, "");
    SetDemoPlayer(nullptr);
    meshes_.clear();
    textureObjects_.clear();
    textures_.clear();
    ResetDemoModel();
    Orka::Zef::DestroyCachedTextures();
  }

  // Device events in the frame glue's order: resources, then the engine.
  void ResetDevice() {
    Orka::Zef::CZefResource::GetResourceList().ForEach(
        [](Orka::Zef::CZefResource* resource) { resource->OnResetDevice(); });
    engine.ResetEngine(&device);
  }
  void LoseDevice() {
    Orka::Zef::CZefResource::GetResourceList().ForEach(
        [](Orka::Zef::CZefResource* resource) { resource->OnLostDevice(); });
    engine.LoseEngine();
  }

  // An engine texture holding a 2 x 2 device texture of its own.
  Orka::Zef::CTexture* MakeTexture() {
    auto texture = std::make_unique<Orka::Zef::CTexture>();
    texture->SetDeviceTexture(device.CreateTexture(2, 2, 1, Platform::Format::kA8R8G8B8,
                                                   Platform::Pool::kManaged));
    textures_.push_back(std::move(texture));
    return textures_.back().get();
  }

  // A texture object of that name whose stack yields texture.
  CTexture* AddTextureObject(const std::string& name, Orka::Zef::CTexture* texture) {
    auto object = std::make_unique<CTexture>();
    object->name = name;
    object->AddModifier(new CFixedTextureModifier(texture));
    textureObjects_.push_back(std::move(object));
    return textureObjects_.back().get();
  }

  // A mesh object of that name in the mesh map.
  CMosaMesh* AddMesh(const std::string& name,
                     std::vector<Platform::SceneVertex> vertices = OneTriangle(),
                     std::vector<Platform::Matrix> track = {}) {
    auto mesh = std::make_unique<CMosaMesh>();
    mesh->name = name;
    mesh->AddModifier(new CFixedMeshModifier(std::move(vertices), std::move(track)));
    GetMeshMap().emplace(name, mesh.get());
    meshes_.push_back(std::move(mesh));
    return meshes_.back().get();
  }

  // The debug lines written so far.
  const std::vector<std::string>& DebugLines() const { return services.debugOutput.debug; }

  Platform::ScopedRecordingServices services;
  Platform::RecordingDevice device{1024, 768};
  Orka::Testing::DeviceFramework framework{&device};
  Orka::Zef::CZef engine;
  CDemo demo;
  CTestPlayer player;

 private:
  std::vector<std::unique_ptr<Orka::Zef::CTexture>> textures_;
  std::vector<std::unique_ptr<CTexture>> textureObjects_;
  std::vector<std::unique_ptr<CMosaMesh>> meshes_;
};

}  // namespace Mosa::Testing
