// Making a demo in the editor's real window, as a user would: the program
// runs under an Xvfb server of its own and xdotool moves the mouse, clicks
// and types. In an empty folder the editor starts with "File doesn't
// exist", which is dismissed; then a texture is made, an image imported, a
// mesh made with a scene-source modifier, an operator and a group created,
// a parameter typed into the parameter box, and the demo saved as
// demo.dem. The document is read back and checked, and a fresh run loads it
// and shows the same panels. Every step waits for what it expects on the
// screen (or on disk) with a generous deadline; a screenshot of each step
// goes to editor-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/builder_set.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/modifier_operate.h"
#include "demo/mosa_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "platform/image/image_file.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;
using Clock = std::chrono::steady_clock;

// Places of the panels this test uses.
constexpr Place kUpperButton{0.05f, 0.2625f}, kUpperNameBox{0.15f, 0.2625f};
constexpr Place kLowerButton{0.05f, 0.4625f}, kLowerNameBox{0.15f, 0.4625f};
constexpr Place kImportTexture{0.0625f, 0.1967f}, kImageFileBox{0.1825f, 0.1967f};

const PixelRegion kBrowser = Area(0.0f, 0.28f, 0.05f, 0.25f);
const PixelRegion kLeftColumn = Area(0.0f, 0.3f, 0.05f, 0.5f);
const PixelRegion kOperators = Area(0.0f, 0.3f, 0.275f, 0.5f);
// The rows of the operator list, inside the frame that shows the focus.
const PixelRegion kOperatorRows = Area(0.01f, 0.26f, 0.285f, 0.49f);
const PixelRegion kParameters = Area(0.0f, 0.3f, 0.5f, 0.93f);

void Keep(const Image& shot, const std::string& name) {
  KeepShot(shot, "editor-window-out", name);
}

// A striped 64 x 64 picture the user imports.
void WriteStripes(const std::string& path) {
  std::vector<uint32_t> texels(64 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      texels[y * 64 + x] = (x / 8 + y / 8) % 2 ? 0xFFE0A020 : 0xFF2040C0;
  ASSERT_TRUE(Orka::Platform::WriteJpgFile(path, 64, 64, texels, 95));
}

// Which row of the parameter list shows an operator's first float input:
// bools and strings come first.
int Fop1Row() {
  CModifierOperate probe;
  using Bools = Orka::Patterns::CParametrizableAgregation<bool>;
  using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
  return static_cast<int>(probe.Bools::variables.size() + probe.Strings::variables.size());
}

// What the saved document holds, read back as the editor would read it.
void ExpectSavedDocument(const std::string& path) {
  Orka::App::CBuilderSet builders;
  ResetDemoModel();
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.is_open()) << path;
  CDemo demo;
  demo.groups.clear();
  ASSERT_TRUE(ReadDemoDocument(in, demo));

  ASSERT_EQ(demo.groups.size(), 2u);
  EXPECT_EQ(demo.groups[0]->name, "main");
  EXPECT_EQ(demo.groups[1]->name, "intro");

  auto& textures = GetTextureMap();
  ASSERT_EQ(textures.count("Sky"), 1u);
  EXPECT_TRUE(textures["Sky"]->modifiers.empty());
  ASSERT_EQ(textures.count("Tstripes"), 1u);
  ASSERT_EQ(textures["Tstripes"]->modifiers.size(), 1u);
  EXPECT_EQ(textures["Tstripes"]->modifiers[0]->GetClassName(), "Mosa::CTextureModifierFile");
  EXPECT_EQ(textures["Tstripes"]
                ->modifiers[0]
                ->Orka::Patterns::CParametrizableAgregation<std::string>::GetValue("filename"),
            "stripes.jpg");

  CMosaMesh* rock = FindMesh("Rock");
  ASSERT_NE(rock, nullptr);
  ASSERT_EQ(rock->modifiers.size(), 1u);
  EXPECT_EQ(rock->modifiers[0]->GetClassName(), "Mosa::CMeshModifierKSC2Mosa");

  ASSERT_EQ(GetOperatorMap().count("Pulse"), 1u);
  IMosaModifier* pulse = GetOperatorMap()["Pulse"];
  EXPECT_EQ(pulse->GetClassName(), "Mosa::CModifierOperate");
  EXPECT_FLOAT_EQ(pulse->Orka::Patterns::CParametrizableAgregation<float>::GetValue("fop1"), 2.5f);

  ResetDemoModel();
  ResetDocumentObjects();
}

class EditorWindowTest : public XWindowTest {};

TEST_F(EditorWindowTest, AUserMakesADemoSavesItAndAFreshRunLoadsItBack) {
  TempFolder work;
  WriteStripes(work.File("stripes.jpg"));

  Image savedModifiers, savedBrowser;
  {
    EditorSession editor(display->Display(), screen.get(), work.Path());
    ASSERT_TRUE(editor.Started());
    ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();

    // The empty folder has no demo.dem: the editor says so in its window,
    // and nothing else takes input until OK is clicked.
    Image shot = editor.WaitFor(MessageShown);
    ASSERT_FALSE(shot.argb.empty()) << "no \"File doesn't exist\" box";
    Keep(shot, "01_file_doesnt_exist");
    editor.Click(kMessageOk);
    shot = editor.WaitFor([](const Image& s) { return !MessageShown(s); });
    ASSERT_FALSE(shot.argb.empty()) << "OK did not dismiss the box";
    Image previous = editor.Settle();
    ASSERT_FALSE(previous.argb.empty()) << "the editor does not take clicks";

    // Each step: what the user does, then the picture once it is handled,
    // which must differ from the one before where the step shows.
    SessionSteps steps(editor, "editor-window-out", previous);
    auto step = [&](const char* name, const PixelRegion& shows) {
      return steps.Step(name, shows);
    };

    // A texture "Sky".
    editor.Click(kTexturesTab);
    editor.Retype(kUpperNameBox, 9, "Sky");
    editor.Click(kUpperButton);
    step("02_new_texture", kBrowser);

    // The image stripes.jpg, through the File panel.
    editor.Click(kFileTab);
    editor.Retype(kImageFileBox, 9, "stripes.jpg");
    editor.Click(kImportTexture);
    savedBrowser = step("03_import_texture", kBrowser);

    // A mesh "Rock" made from a scene file: the first mesh-modifier class,
    // picked while the new mesh is the current one.
    editor.Click(kMeshesTab);
    editor.Retype(kUpperNameBox, 6, "Rock");
    editor.Click(kUpperButton);
    editor.Click(Row(0.15f, 0.275f, 0));
    step("04_mesh_with_scene_modifier", Area(0.0f, 0.15f, 0.275f, 0.45f));

    // An operator "Pulse" of the only operator class.
    editor.Click(kModifiersTab);
    editor.Click(Row(0.0f, 0.05f, 0));
    editor.Retype(kUpperNameBox, 10, "Pulse");
    editor.Click(kUpperButton);
    step("05_new_operator", kOperators);

    // Its first float input set to 2.5 by typing into the parameter box.
    editor.Click(Row(0.0f, 0.275f, 0));
    editor.Click(Row(0.0f, 0.5f, Fop1Row()));
    editor.Retype(kParameterBox, 12, "2.5");
    savedModifiers = step("06_parameter_typed", kParameters);

    // A group "intro".
    editor.Click(kGroupsTab);
    editor.Retype(kLowerNameBox, 7, "intro");
    editor.Click(kLowerButton);
    step("07_new_group", Area(0.0f, 0.3f, 0.05f, 0.45f));

    // Saved as demo.dem (the save box's text).
    editor.Click(kFileTab);
    step("08_file_panel", kLeftColumn);
    editor.Click(kSaveDemo);
    const std::string document = work.File("demo.dem");
    const auto deadline = Clock::now() + std::chrono::seconds(int(kEditorDeadline));
    while (!std::filesystem::exists(document) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(document));

    // File, Exit.
    editor.Click(kFileTab);
    editor.Click(kExit);
    const ChildOutcome outcome = editor.Program().Wait();
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }

  ExpectSavedDocument(work.File("demo.dem"));

  {
    // A fresh run loads demo.dem on its first frame: no message this time,
    // and the panels show what was made, as they did before saving.
    EditorSession editor(display->Display(), screen.get(), work.Path());
    ASSERT_TRUE(editor.Started());
    ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
    editor.Click(kTexturesTab);
    Image shot = editor.Settle();
    ASSERT_FALSE(shot.argb.empty()) << "the editor does not take clicks";
    EXPECT_FALSE(MessageShown(shot)) << "a message box after loading demo.dem";
    Keep(shot, "09_reloaded_textures");
    EXPECT_EQ(DifferingShare(shot, savedBrowser, kBrowser), 0.0)
        << "the thumbnails differ from those before saving";

    editor.Click(kModifiersTab);
    editor.Click(Row(0.0f, 0.275f, 0));
    shot = editor.Settle();
    ASSERT_FALSE(shot.argb.empty());
    Keep(shot, "10_reloaded_operator");
    EXPECT_EQ(DifferingShare(shot, savedModifiers, kParameters), 0.0)
        << "the operator's parameters differ from those before saving";
    EXPECT_EQ(DifferingShare(shot, savedModifiers, kOperatorRows), 0.0);

    editor.Click(kFileTab);
    editor.Click(kExit);
    const ChildOutcome outcome = editor.Program().Wait();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }
}

}  // namespace
}  // namespace Mosa::Testing
