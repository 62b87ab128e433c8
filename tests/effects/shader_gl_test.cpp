// Shader effects on the OpenGL device, as a demo has them: many of them
// naming one effect file share one compilation of it, across device
// resets too, and a file that does not compile is reported once.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/effect_shader.h"
#include "gl_effects_fixture.h"
#include "platform/gl/gl_effect.h"
#include "scene_effect_fixture.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

namespace Platform = Orka::Platform;

constexpr int kShaders = 17;  // as many as the sample demo has

// Each test starts with kShaders effects that all name one valid effect file; the tests then drive
// their rendering and device events by hand.
class ShaderOnGLTest : public GLEffectsTest {
 protected:
  ShaderOnGLTest() : GLEffectsTest(32, 24) {}

  void SetUp() override {
    ResetDemoModel();
    GLEffectsTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // shader is given the path.
    std::ofstream(folder.File("shaders.fx"))
        << "technique Specular\npass\nvertex\nin vec3 inPosition;\n"
           "void main() { gl_Position = vec4(inPosition, 1.0); }\nfragment\nout vec4 color;\n"
           "void main() { color = vec4(1.0); }\nend\n";
    for (int i = 0; i < kShaders; ++i) {
      shaders.push_back(std::make_unique<CEffectShader>());
      Params<std::string>(*shaders.back()).SetValue("FXFile", folder.File("shaders.fx"));
    }
  }

  void TearDown() override {
    // TearDown also runs after a skipped SetUp, hence the null check. The engine drops its current
    // effect before the shaders are destroyed.
    if (engine_) engine_->SetCurrentEffect(nullptr, "");
    shaders.clear();
    ResetDemoModel();
    GLEffectsTest::TearDown();
  }

  // The compiled files the shaders' effects use.
  std::set<const Platform::GLEffectFile*> Files() const {
    // Shaders sharing a file add the same address, so 17 of them give a size of 1. A null effect
    // fails the cast and adds nothing.
    std::set<const Platform::GLEffectFile*> files;
    for (const auto& shader : shaders)
      if (auto* effect = dynamic_cast<const Platform::GLEffect*>(shader->GetEffect()))
        files.insert(&effect->File());
    return files;
  }

  void RenderAll() {
    for (const auto& shader : shaders) shader->Render(0.0);
  }

  TempFolder folder;
  std::vector<std::unique_ptr<CEffectShader>> shaders;
};

TEST_F(ShaderOnGLTest, ShadersNamingOneFileShareOneCompilationAcrossResets) {
  RenderAll();
  // Files() passes over null effects, so its size alone would not show that every shader has one.
  for (const auto& shader : shaders) ASSERT_NE(shader->GetEffect(), nullptr);
  EXPECT_EQ(Files().size(), 1u);

  for (const auto& shader : shaders) shader->OnLostDevice();
  EXPECT_TRUE(Files().empty());
  // No render follows, so the effects must come back from the reset alone.
  for (const auto& shader : shaders) shader->OnResetDevice();
  for (const auto& shader : shaders) ASSERT_NE(shader->GetEffect(), nullptr);
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_TRUE(services_.debugOutput.debug.empty());
}

TEST_F(ShaderOnGLTest, AFileThatDoesNotCompileIsReportedOnceForAllItsShaders) {
  // The vertex stage lacks a semicolon after vec4(1.0); the fragment stage is well formed, so the
  // message must name the vertex stage.
  std::ofstream(folder.File("broken.fx"))
      << "technique Specular\npass\nvertex\nvoid main() { gl_Position = vec4(1.0) }\n"
         "fragment\nout vec4 color;\nvoid main() { color = vec4(1.0); }\nend\n";
  for (const auto& shader : shaders)
    Params<std::string>(*shader).SetValue("FXFile", folder.File("broken.fx"));
  RenderAll();
  // The second round makes 34 renders in all, still with one message expected.
  RenderAll();
  for (const auto& shader : shaders) EXPECT_EQ(shader->GetEffect(), nullptr);
  ASSERT_EQ(services_.debugOutput.debug.size(), 1u);
  EXPECT_NE(services_.debugOutput.debug[0].find("Specular/P0 vertex"), std::string::npos)
      << services_.debugOutput.debug[0];
}

}  // namespace
}  // namespace Mosa::Testing
