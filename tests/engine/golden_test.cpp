// The engine's drawing on the OpenGL device, headless, against golden
// pictures in tests/golden/engine/: a textured screen rectangle, lines,
// centred text, a scissored rectangle and a mesh lit by the sample's
// "Specular" shader. Pictures match within a small per-channel tolerance.
// scripts/update-golden.sh rewrites them (tests/support/golden_image.h).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/matrix.h"
#include "engine/mesh_geometry.h"
#include "engine_fixture.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"
#include "platform/image/image_file.h"
#include "tests/support/golden_image.h"

namespace {

namespace fs = std::filesystem;
namespace Platform = Orka::Platform;
using Orka::Zef::CRect;

constexpr uint32_t kWidth = 256, kHeight = 192;

class GoldenEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context_ = Platform::HeadlessContext::Create(&error);
    if (!context_) GTEST_SKIP() << "no headless OpenGL context: " << error;
    device_ = Platform::GLDevice::Create(kWidth, kHeight,
                                         Platform::GLDevice::Target::kOwnFramebuffer, &error);
    ASSERT_NE(device_, nullptr) << error;
    framework_ = std::make_unique<engine_test::DeviceFramework>(device_.get());
    // Text large enough to read in a small picture.
    services_.screenInfo.dpiY = 480;
    engine_ = std::make_unique<Orka::Zef::CZef>();
    engine_test::ResetDevice(*engine_, device_.get());
  }

  void TearDown() override {
    if (engine_) {
      engine_->SetCurrentEffect(nullptr, "");
      engine_test::LoseDevice(*engine_);
    }
    Orka::Zef::DestroyCachedTextures();
    engine_.reset();
    framework_.reset();
    device_.reset();
    context_.reset();
  }

  // Clears to dark blue and opens the scene.
  void BeginFrame() {
    device_->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF102040, 1.0f, 0);
    ASSERT_TRUE(Platform::Succeeded(device_->BeginScene()));
  }

  // Ends the scene and compares the picture with the golden one.
  void ExpectPicture(const std::string& name) {
    device_->EndScene();
    std::vector<uint32_t> actual;
    ASSERT_TRUE(Platform::Succeeded(device_->ReadBackBuffer(&actual)));
    EXPECT_TRUE(Orka::Testing::MatchesGolden("engine", name, kWidth, kHeight, actual));
  }

  Orka::Zef::CZef& Engine() { return *engine_; }
  Platform::Device& Device() { return *device_; }

  Platform::ScopedRecordingServices services_;
  std::unique_ptr<Platform::HeadlessContext> context_;
  std::unique_ptr<Platform::GLDevice> device_;
  std::unique_ptr<engine_test::DeviceFramework> framework_;
  std::unique_ptr<Orka::Zef::CZef> engine_;
};

// A 4 x 4 checkerboard of orange and white, opaque, as an image file.
std::string WriteChecker(const fs::path& dir) {
  std::vector<uint32_t> texels(16);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) texels[y * 4 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFFFF8000;
  const std::string path = (dir / "checker.png").string();
  Platform::WritePngFile(path, 4, 4, texels);
  return path;
}

// A UV sphere of radius 1 as a triangle list, normals pointing out.
std::vector<Platform::SceneVertex> Sphere(int stacks, int slices) {
  auto point = [&](int stack, int slice) {
    const float theta = std::numbers::pi_v<float> * stack / stacks;
    const float phi = 2.0f * std::numbers::pi_v<float> * slice / slices;
    const float x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                z = std::sin(theta) * std::sin(phi);
    return Platform::SceneVertex{x, y, z, x, y, z, float(slice) / slices, float(stack) / stacks};
  };
  std::vector<Platform::SceneVertex> v;
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      const auto a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                 d = point(i, j + 1);
      v.insert(v.end(), {a, b, c, a, c, d});
    }
  return v;
}

TEST_F(GoldenEngineTest, TexturedScreenRect) {
  const fs::path dir = fs::temp_directory_path() / ("mosa_golden_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Orka::Zef::CTexture* checker = Engine().GetTexture(WriteChecker(dir));
  checker->OnResetDevice();
  fs::remove_all(dir);
  ASSERT_NE(checker->GetDeviceTexture(), nullptr);

  BeginFrame();
  Engine().SetTexture(checker);
  Engine().DrawScreenRect(CRect{0.125f, 0.5f, 0.125f, 0.625f}, 0xFFFFFFFF);
  // The same texture tinted green.
  Engine().DrawScreenRect(CRect{0.5625f, 0.875f, 0.5f, 0.875f}, 0xFF40FF40);
  // Untextured: the diffuse colour alone.
  Engine().SetTexture(nullptr);
  Engine().DrawScreenRect(CRect{0.5625f, 0.875f, 0.125f, 0.375f}, 0xFFC00000);
  ExpectPicture("textured_rect");
  Engine().ReleaseTexture(checker);
}

TEST_F(GoldenEngineTest, Lines) {
  BeginFrame();
  Engine().SetTexture(nullptr);
  Engine().DrawLine(CRect{0.0625f, 0.9375f, 0.0625f, 0.9375f}, 0xFFFFFFFF);  // diagonal
  Engine().DrawLine(CRect{0.0625f, 0.9375f, 0.5f, 0.5f}, 0xFFFF0000);        // across
  Engine().DrawLine(CRect{0.5f, 0.5f, 0.0625f, 0.9375f}, 0xFF00FF00);        // down
  ExpectPicture("lines");
}

TEST_F(GoldenEngineTest, CentredText) {
  ASSERT_NE(Engine().GetFont(), nullptr) << "no engine font (is fonts-liberation installed?)";
  BeginFrame();
  Engine().SetTexture(nullptr);
  // A frame to show the rectangles the text is centred in.
  Engine().DrawScreenRect(CRect{0.25f, 0.75f, 0.375f, 0.625f}, 0xFF404040);
  Engine().DrawText(CRect{0.25f, 0.75f, 0.375f, 0.625f}, "Mosa", 0xFFFFFFFF);
  // Not clipped: wider than its rectangle, it runs over both sides.
  Engine().DrawText(CRect{0.45f, 0.55f, 0.75f, 0.875f}, "overflowing", 0xFFFFFF00);
  ExpectPicture("text");
}

TEST_F(GoldenEngineTest, ScissoredRect) {
  BeginFrame();
  Engine().SetTexture(nullptr);
  Engine().SetClipRect(CRect{0.25f, 0.625f, 0.25f, 0.5f});
  Engine().DrawScreenRect(CRect{0, 1, 0, 1}, 0xFFE0A000);
  // The whole picture again: only the small square lies outside the first clip.
  Engine().SetClipRect(CRect{0, 1, 0, 1});
  Engine().DrawScreenRect(CRect{0.75f, 0.875f, 0.625f, 0.8125f}, 0xFF00A0E0);
  ExpectPicture("scissored_rect");
}

TEST_F(GoldenEngineTest, MeshWithTheSpecularTechnique) {
  std::string errors;
  auto effect = Device().CreateEffectFromFile(
      (fs::path(MOSA_SOURCE_DIR) / "samples" / "BasicShaders.fx").string(), &errors);
  ASSERT_NE(effect, nullptr) << errors;

  const auto vertices = Sphere(16, 24);
  Orka::Zef::CMeshGeometry mesh;
  ASSERT_TRUE(mesh.Resize(static_cast<uint32_t>(vertices.size())));
  ASSERT_TRUE(mesh.Lock());
  std::copy(vertices.begin(), vertices.end(), mesh.GetVertices());
  mesh.Unlock();

  namespace M = Orka::Math;
  const Orka::Math::TVector3<float> eye{1.5f, 1.0f, -3.0f}, at{0, 0, 0}, up{0, 1, 0};
  Engine().SetView(M::MatrixLookAtLH(eye, at, up), eye, {at.x - eye.x, at.y - eye.y, at.z - eye.z});
  Engine().SetProjection(M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f,
                                                   0.1f, 100.0f));
  Engine().SetWorldTranslation(0, 0, 0);
  Engine().SetCurrentEffect(effect.get(), "Specular");
  Engine().SetTexture(nullptr);

  BeginFrame();
  mesh.Draw(0.0, false);
  ExpectPicture("mesh_lit");
  Engine().SetCurrentEffect(nullptr, "");
}

}  // namespace
