// Shared pieces of the procedural and grid-simulation effect tests: a box
// mesh object entered in the mesh map, the reset of every
// process-wide state these effects keep, and a fixture with the engine on
// a recording device, texture objects of its own and a demo player whose
// time the test sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/demo_player.h"
#include "effects/effect_fluid_dynamics.h"
#include "effects/effect_particle.h"
#include "effects/maze_automaton.h"
#include "engine/mesh_geometry.h"
#include "engine/texture.h"
#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "patterns/random.h"
#include "platform/recording/recording_device.h"
#include "platform/services/recording_services.h"
#include "tests/support/box_mesh.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/device_framework.h"

namespace Mosa::Testing {

namespace Platform = Orka::Platform;

using Orka::Testing::CBoxSource;

// A box mesh object in the mesh map under name for its lifetime.
class CTestMesh {
 public:
  explicit CTestMesh(const std::string& name, float halfSize = 0.5f) {
    mesh.name = name;
    mesh.AddModifier(new CBoxSource(halfSize));
    GetMeshMap().emplace(name, &mesh);
  }
  CMosaMesh mesh;  // leaves the map when destroyed
};

// Sets the parameter name of the typed set T of an effect.
template <class T>
void SetParameter(Orka::Patterns::CParametrizable& object, const std::string& name, T value) {
  ASSERT_TRUE(static_cast<Orka::Patterns::CParametrizableAgregation<T>&>(object).SetValue(
      name, std::move(value)))
      << name;
}

// Every process-wide state of these effects back to its start.
inline void ResetSimulationState() {
  Orka::Patterns::ResetRandom();
  ResetParticlePositions();
  ResetFluidState();
  GetMazeAutomaton() = CMazeAutomaton{};
}

// The engine on a 1024 x 768 recording device, reset once; empty maps; the
// demo time set by the test through player.
class RecordingEffectsTest : public ::testing::Test {
 protected:
  RecordingEffectsTest() {
    ResetDemoModel();
    ResetSimulationState();
    Orka::Zef::CZefResource::GetResourceList().ForEach(
        [](Orka::Zef::CZefResource* resource) { resource->OnResetDevice(); });
    engine.ResetEngine(&device);
    SetDemoPlayer(&player);
    device.ClearLog();
  }
  ~RecordingEffectsTest() override {
    SetDemoPlayer(nullptr);
    ResetDemoModel();
    ResetSimulationState();
    Orka::Zef::DestroyCachedTextures();
  }

  // Mesh draws (vertex-buffer draws) since the log was last cleared.
  std::vector<Platform::RecordedCall> MeshDraws() const {
    return device.CallsOf(Platform::CallKind::kDrawPrimitive);
  }
  std::vector<Platform::RecordedCall> ScreenDraws() const {
    return device.CallsOf(Platform::CallKind::kDrawPrimitiveUP);
  }

  // A texture object of that name, alive as long as the test, whose
  // evaluation is an engine texture of its own; returns the device texture
  // a draw shows when the object is bound.
  const Platform::Texture* AddTextureObject(const std::string& name) {
    auto texture = std::make_unique<Orka::Zef::CTexture>();
    texture->SetDeviceTexture(
        device.CreateTexture(2, 2, 1, Platform::Format::kA8R8G8B8, Platform::Pool::kManaged));
    auto object = std::make_unique<CTexture>();
    object->name = name;
    object->base = texture.get();
    textureObjects_.push_back(std::move(object));
    textures_.push_back(std::move(texture));
    return textures_.back()->GetDeviceTexture();
  }

  Orka::Platform::ScopedRecordingServices services;
  Platform::RecordingDevice device{1024, 768};
  Orka::Testing::DeviceFramework framework{&device};
  Orka::Zef::CZef engine;
  CTestPlayer player;

 private:
  std::vector<std::unique_ptr<Orka::Zef::CTexture>> textures_;
  std::vector<std::unique_ptr<CTexture>> textureObjects_;
};

}  // namespace Mosa::Testing
