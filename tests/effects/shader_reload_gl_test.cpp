// A shader effect whose effect file changes on disk while it draws, on the
// OpenGL device: the next frame draws with the new program; a file with a
// mistake leaves the last program drawing and puts the compiler's message
// on the debug output and in the window title until the file compiles
// again. Saved in place, renamed over, and removed and written anew.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_shader.h"
#include "gl_effects_fixture.h"
#include "platform/file_watch.h"
#include "platform/files/recording_file_watch.h"
#include "scene_effect_fixture.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

namespace Platform = Orka::Platform;

constexpr uint32_t kSize = 8;
constexpr Platform::Color kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// An effect file whose technique "Specular" fills what it draws with colour
// (GLSL: "r, g, b").
std::string EffectFile(const std::string& colour) {
  return "technique Specular\npass\nvertex\nin vec3 inPosition;\n"
         "void main() { gl_Position = vec4(inPosition, 1.0); }\nfragment\nout vec4 color;\n"
         "void main() { color = vec4(" + colour + ", 1.0); }\nend\n";
}

class ShaderReloadGLTest : public GLEffectsTest {
 protected:
  ShaderReloadGLTest() : GLEffectsTest(kSize, kSize) {}

  void SetUp() override {
    ResetDemoModel();
    GLEffectsTest::SetUp();
    if (IsSkipped()) return;
    watch_ = Platform::CreateSystemFileWatch();
    ASSERT_NE(watch_, nullptr);
    scope_ = std::make_unique<Platform::ScopedFileWatch>(*watch_);
    path_ = folder_.File("colour.fx");
    std::ofstream(path_) << EffectFile("1.0, 0.0, 0.0");
    shader_ = std::make_unique<CEffectShader>();
    Params<std::string>(*shader_).SetValue("FXFile", path_);
    Params<std::string>(*shader_).SetValue("texture", "none");
    services_.windowTitle.Set("Zef 2005 Window");
  }

  void TearDown() override {
    if (engine_) engine_->SetCurrentEffect(nullptr, "");
    shader_.reset();
    scope_.reset();
    ResetDemoModel();
    GLEffectsTest::TearDown();
  }

  // One frame: the changes on disk are taken, the shader runs and a quad
  // over the whole picture is drawn with it; the colour of its centre.
  Platform::Color Frame() {
    Platform::TakeFileChanges();
    device_->Clear(Platform::kClearTarget | Platform::kClearZBuffer, 0xFF000000, 1.0f, 0);
    EXPECT_TRUE(Platform::Succeeded(device_->BeginScene()));
    shader_->Render(0.0);
    const Platform::SceneVertex quad[6] = {
        {-1, -1, 0, 0, 0, 1, 0, 0}, {-1, 1, 0, 0, 0, 1, 0, 0}, {1, 1, 0, 0, 0, 1, 0, 0},
        {-1, -1, 0, 0, 0, 1, 0, 0}, {1, 1, 0, 0, 0, 1, 0, 0},  {1, -1, 0, 0, 0, 1, 0, 0}};
    const uint32_t passes = engine_->BeginEffect();
    for (uint32_t pass = 0; pass < passes; ++pass) {
      engine_->BeginPass(pass);
      device_->SetFvf(Platform::kFvfSceneVertex);
      device_->DrawPrimitiveUP(Platform::PrimitiveType::kTriangleList, 2, quad,
                               sizeof(Platform::SceneVertex));
      engine_->EndPass();
    }
    engine_->End();
    device_->EndScene();
    std::vector<uint32_t> argb;
    EXPECT_TRUE(Platform::Succeeded(device_->ReadBackBuffer(&argb)));
    return argb.size() == kSize * kSize ? argb[kSize / 2 * kSize + kSize / 2] | 0xFF000000 : 0;
  }

  void Save(const std::string& text, const char* how) {
    const std::string how_(how);
    if (how_ == "renamed over") {
      std::ofstream(path_ + ".new") << text;
      std::filesystem::rename(path_ + ".new", path_);
    } else if (how_ == "removed and written anew") {
      std::filesystem::remove(path_);
      std::ofstream(path_) << text;
    } else {
      std::ofstream(path_, std::ios::trunc) << text;
    }
  }

  TempFolder folder_;
  std::unique_ptr<Platform::FileWatch> watch_;
  std::unique_ptr<Platform::ScopedFileWatch> scope_;
  std::string path_;
  std::unique_ptr<CEffectShader> shader_;
};

TEST_F(ShaderReloadGLTest, TheNextFrameDrawsWithTheFileSavedInAnyWay) {
  ASSERT_EQ(Frame(), kRed);
  const struct {
    const char* how;
    const char* colour;
    Platform::Color drawn;
  } cases[] = {{"written in place", "0.0, 0.0, 1.0", kBlue},
               {"renamed over", "0.0, 1.0, 0.0", kGreen},
               {"removed and written anew", "1.0, 0.0, 0.0", kRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Save(EffectFile(c.colour), c.how);
    EXPECT_EQ(Frame(), c.drawn);
  }
  EXPECT_EQ(services_.windowTitle.Get(), "Zef 2005 Window");
}

TEST_F(ShaderReloadGLTest, AFileWithAMistakeKeepsTheLastProgramAndShowsTheMessageUntilFixed) {
  ASSERT_EQ(Frame(), kRed);
  Save(EffectFile("0.0, 0.0, 1.0)"), "renamed over");  // one ')' too many
  EXPECT_EQ(Frame(), kRed);
  const std::string debug = services_.debugOutput.DebugText();
  EXPECT_NE(debug.find("ERROR: effect file " + path_ +
                       " changed and does not compile; drawing with the last one\n"),
            std::string::npos)
      << debug;
  // The compiler's log follows, naming the stage.
  EXPECT_NE(debug.find("Specular/P0 fragment"), std::string::npos) << debug;
  const std::string title = services_.windowTitle.Get();
  EXPECT_EQ(title.rfind("Zef 2005 Window - " + path_ + ": ", 0), 0u) << title;
  EXPECT_NE(title.find("Specular/P0 fragment"), std::string::npos) << title;
  EXPECT_EQ(title.find('\n'), std::string::npos) << title;
  // Later frames keep drawing, with no new message while the file stays.
  services_.debugOutput.debug.clear();
  EXPECT_EQ(Frame(), kRed);
  EXPECT_TRUE(services_.debugOutput.debug.empty());

  Save(EffectFile("0.0, 0.0, 1.0"), "written in place");
  EXPECT_EQ(Frame(), kBlue);
  EXPECT_EQ(services_.windowTitle.Get(), "Zef 2005 Window");
}

}  // namespace
}  // namespace Mosa::Testing
