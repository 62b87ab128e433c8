// Live reload in the editor's real window: the editor shows a demo whose
// "main" draws a triangle with a shader from an effect file; the test
// saves the effect file anew with another colour, as a text editor would
// (written beside and renamed over it), and the picture changes colour
// without anything done in the editor. A save with a mistake keeps the
// last colour and puts the compiler's message in the window title; fixed,
// the new colour shows and the title is the program's again. Screenshots
// go to reload-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo/demo.h"
#include "demo/demo_document.h"
#include "effects/effect_draw_mesh.h"
#include "effects/effect_shader.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mosa_mesh.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;

constexpr const char* kOut = "reload-window-out";
constexpr const char* kTitle = "Zef 2005 Window";

// A point of the picture between the editor's panels that the triangle
// covers.
constexpr Place kInTriangle{0.65f, 0.4f};

// An effect file whose technique "Specular" draws the scene's vertices
// where they are, in one colour (GLSL "r, g, b").
std::string EffectFile(const std::string& colour) {
  return "technique Specular\npass\nvertex\nin vec3 inPosition;\n"
         "void main() { gl_Position = vec4(inPosition.xy, 0.5, 1.0); }\n"
         "fragment\nout vec4 color;\n"
         "void main() { color = vec4(" + colour + ", 1.0); }\nend\n";
}

// Saved as text editors save: written beside and renamed over.
void SaveEffectFile(const std::string& path, const std::string& text) {
  std::ofstream(path + ".swp", std::ios::trunc) << text;
  std::filesystem::rename(path + ".swp", path);
}

// One triangle over the middle of the picture (a model "Tri").
bool WriteTriangleScene(const std::string& path) {
  Orka::Objects::CScene scene;
  scene.models->emplace_back();
  Orka::Objects::CModel& model = scene.models->back();
  *model.name = "Tri";
  for (const auto& [x, y] : {std::pair{-2.0f, -1.5f}, {0.0f, 2.0f}, {2.0f, -1.5f}})
    model.mesh->vertices->push_back({x, y, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, {0, 0}});
  std::ofstream file(path, std::ios::binary);
  return Orka::WriteAttributedObject(file, scene) && file.good();
}

template <class T>
void Set(Orka::Patterns::CParametrizable& object, const std::string& name, T value) {
  static_cast<Orka::Patterns::CParametrizableAgregation<T>&>(object).SetValue(name,
                                                                                std::move(value));
}

// "main": the shader of colour.fx, then the triangle drawn with it.
bool SaveShaderDemo(const std::string& path) {
  ResetDemoModel();
  CDemo demo;
  CGroup& main = *demo.FindGroup("main");
  auto* shader = new CEffectShader;
  shader->name = "shader";
  shader->end = 60.0;
  Set<std::string>(*shader, "FXFile", "colour.fx");
  main.effects.emplace_back(shader);
  auto* draw = new CEffectDrawMesh;
  draw->name = "triangle";
  draw->end = 60.0;
  draw->layer = 1;
  Set<std::string>(*draw, "mesh_id", "shape");
  main.effects.emplace_back(draw);
  CMosaMesh mesh;
  mesh.name = "shape";
  auto* source = new CMeshModifierKSC2Mosa;
  Set<std::string>(*source, "filename", "shape.ksc");
  Set<std::string>(*source, "object", "Tri");
  mesh.AddModifier(source);
  GetMeshMap().emplace("shape", &mesh);
  const bool saved = SaveDemo(path, demo);
  GetMeshMap().clear();
  return saved;
}

bool Near(uint32_t rgb, uint32_t wanted) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((wanted >> shift) & 0xFF);
    if (std::abs(a - b) > 8) return false;
  }
  return true;
}

class ReloadWindowTest : public XWindowTest {};

TEST_F(ReloadWindowTest, AnEffectFileSavedAnewChangesThePictureAndAMistakeShowsInTheTitle) {
  TempFolder work;
  const std::string effectFile = work.File("colour.fx");
  std::ofstream(effectFile) << EffectFile("1.0, 0.0, 0.0");
  ASSERT_TRUE(WriteTriangleScene(work.File("shape.ksc")));
  ASSERT_TRUE(SaveShaderDemo(work.File("demo.dem")));

  EditorSession editor(display->Display(), screen.get(), work.Path());
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
  const int x = Px(kInTriangle.x), y = Py(kInTriangle.y);
  auto shows = [&](uint32_t rgb) {
    return [&, rgb](const Image& shot) { return Near(RgbAt(shot, x, y), rgb); };
  };

  const Image red = editor.WaitFor(shows(0xFF0000));
  ASSERT_FALSE(red.argb.empty()) << "the triangle is not drawn red; " << editor.Program().ErrSoFar();
  KeepShot(red, kOut, "01_red");
  EXPECT_EQ(editor.Title(), kTitle);

  SaveEffectFile(effectFile, EffectFile("0.0, 0.0, 1.0"));
  const Image blue = editor.WaitFor(shows(0x0000FF));
  ASSERT_FALSE(blue.argb.empty()) << "the saved effect file is not drawn";
  KeepShot(blue, kOut, "02_blue_after_the_save");

  // A mistake: the last program keeps drawing, the title says why.
  SaveEffectFile(effectFile, EffectFile("0.0, 1.0, 0.0)"));
  ASSERT_TRUE(editor.WaitForTitle([&](const std::string& title) {
    return title.rfind(std::string(kTitle) + " - colour.fx: ", 0) == 0;
  })) << editor.Title();
  EXPECT_NE(editor.Title().find("Specular/P0 fragment"), std::string::npos) << editor.Title();
  const Image broken = editor.Settle();
  ASSERT_FALSE(broken.argb.empty());
  EXPECT_TRUE(Near(RgbAt(broken, x, y), 0x0000FF)) << std::hex << RgbAt(broken, x, y);
  KeepShot(broken, kOut, "03_mistake_keeps_blue");

  // Fixed: the new colour, and the title is the program's again.
  SaveEffectFile(effectFile, EffectFile("0.0, 1.0, 0.0"));
  const Image green = editor.WaitFor(shows(0x00FF00));
  ASSERT_FALSE(green.argb.empty()) << "the fixed effect file is not drawn";
  KeepShot(green, kOut, "04_green_after_the_fix");
  EXPECT_TRUE(editor.WaitForTitle([&](const std::string& title) { return title == kTitle; }))
      << editor.Title();
  EXPECT_NE(editor.Program().ErrSoFar().find(
                "ERROR: effect file colour.fx changed and does not compile; drawing with the last one"),
            std::string::npos)
      << editor.Program().ErrSoFar();

  const ChildOutcome outcome = editor.Exit();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

}  // namespace
}  // namespace Mosa::Testing
