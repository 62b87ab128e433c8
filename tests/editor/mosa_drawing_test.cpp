// The editor's frame: the shown group at the preview time, then the control
// tree over it with the states that make controls look as their colours
// say, the open File panel over the other controls, and the editor's own
// message boxes on top of everything; the player draws no control and its
// controls hear no input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/group_editor.h"
#include "tests/editor/editor_shell_fixture.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Orka::Platform::CallKind;
using Orka::Platform::RecordedCall;
using Orka::Platform::RenderState;

// An effect that leaves the device as effects do: blending on, depth on,
// culling, scissoring off; and notes the times it renders at.
class CStateEffect : public CEffect<CStateEffect> {
 public:
  static constexpr const char* kClassName = "Mosa::CStateEffect";
  void Render(double localTime) override {
    Renders().push_back(localTime);
    Orka::Platform::Device* device = Orka::Zef::GetEngine()->GetDevice();
    device->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    device->SetRenderState(RenderState::kSrcBlend, Orka::Platform::kBlendOne);
    device->SetRenderState(RenderState::kDestBlend, Orka::Platform::kBlendOne);
    device->SetRenderState(RenderState::kZEnable, 1);
    device->SetRenderState(RenderState::kCullMode, Orka::Platform::kCullCW);
    device->SetRenderState(RenderState::kScissorTestEnable, 0);
  }
  static std::vector<double>& Renders() {
    static std::vector<double> renders;
    return renders;
  }
};

template <bool kEditing>
class FrameFixture : public EditorShellFixture {
 protected:
  FrameFixture() : EditorShellFixture(kEditing) { CStateEffect::Renders().clear(); }

  void FirstFrame() {
    framework.Frame(0.0);
    app->messageBoxes.Clear();
    services.messageBoxes.shown.clear();
  }
  // One frame, its device calls only.
  std::vector<RecordedCall> Frame(uint32_t milliseconds = 0) {
    services.timer.Set(milliseconds);
    Device().ClearLog();
    framework.Frame(0.0);
    return Device().Calls();
  }
  static std::vector<std::string> Texts(const std::vector<RecordedCall>& calls) {
    std::vector<std::string> texts;
    for (const RecordedCall& call : calls) {
      if (call.kind == CallKind::kFontDrawText) texts.push_back(call.text);
    }
    return texts;
  }
  static long IndexOf(const std::vector<std::string>& texts, const std::string& text) {
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? -1 : found - texts.begin();
  }

  Orka::Patterns::CBuilder<IEffect, CStateEffect> stateBuilder;
};

using EditorFrameTest = FrameFixture<true>;
using PlayerFrameTest = FrameFixture<false>;

TEST_F(EditorFrameTest, ControlsDrawOpaqueWithoutDepthOrShadersOverWhatTheEffectsLeft) {
  FirstFrame();
  ASSERT_NE(app->AddEffect("Mosa::CStateEffect", "state", "main", 0.0, 100.0, 0), nullptr);
  const std::vector<RecordedCall> calls = Frame();
  ASSERT_THAT(CStateEffect::Renders(), ElementsAre(0.0));

  size_t rects = 0;
  for (const RecordedCall& call : calls) {
    if (call.kind != CallKind::kDrawPrimitiveUP) continue;
    ++rects;
    EXPECT_FALSE(call.draw.alphaBlendEnable);
    EXPECT_FALSE(call.draw.zEnable);
    EXPECT_FALSE(call.draw.zWriteEnable);
    EXPECT_EQ(call.draw.cullMode, Orka::Platform::kCullNone);
    EXPECT_EQ(call.draw.effect, nullptr);
    EXPECT_EQ(call.draw.fvf, Orka::Platform::kFvfScreenVertex);
    EXPECT_EQ(call.draw.viewport, app->GetPictureViewport());
    EXPECT_TRUE(call.draw.scissorTestEnable);
  }
  EXPECT_GT(rects, 56u);
  const std::vector<std::string> texts = Texts(calls);
  for (const char* caption : {"File", "Meshes", "Textures", "Groups", "Effects", "Modifiers",
                              "Play", "Curves/Timeline", "Edit Parameters Here", "Create",
                              "MyEffect", "Mosa::CEffectCamera"})
    EXPECT_GE(IndexOf(texts, caption), 0) << caption;
  // Hidden panels are not drawn.
  EXPECT_EQ(IndexOf(texts, "New Mesh"), -1);
  EXPECT_EQ(IndexOf(texts, "New Demo"), -1);

  // The effects' states are given back for the next frame.
  Orka::Platform::RecordingDevice& device = Device();
  EXPECT_EQ(device.GetRenderState(RenderState::kAlphaBlendEnable), 1u);
  EXPECT_EQ(device.GetRenderState(RenderState::kSrcBlend), Orka::Platform::kBlendOne);
  EXPECT_EQ(device.GetRenderState(RenderState::kZEnable), 1u);
  EXPECT_EQ(device.GetRenderState(RenderState::kCullMode), Orka::Platform::kCullCW);
  EXPECT_EQ(device.GetRenderState(RenderState::kScissorTestEnable), 0u);
}

TEST_F(EditorFrameTest, TheOpenFilePanelIsDrawnOverEveryOtherControl) {
  FirstFrame();
  Click(app->fileButton);
  const std::vector<std::string> texts = Texts(Frame());
  const long first = IndexOf(texts, "New Demo");
  ASSERT_GE(first, 0);
  for (const char* under : {"File", "Modifiers", "Edit Parameters Here", "Play"})
    EXPECT_LT(IndexOf(texts, under), first) << under;
  for (const char* part : {"Save Demo", "Load Demo", "Exit", "Build Demo", "Import Scene",
                           "Import Texture", "image.jpg", "scene.ksc", "demo.dem"})
    EXPECT_GT(IndexOf(texts, part), first) << part;
}

TEST_F(EditorFrameTest, TheEditorPlaysTheShownGroupAtThePreviewTimeAndNeverEnds) {
  FirstFrame();
  app->AddEffect("Mosa::CStateEffect", "state", "main", 0.0, 1000.0, 0);
  app->FindGroup("main")->length = 1.0;
  Frame(0);
  Frame(100000);  // far past the end of "main", paused
  EXPECT_THAT(services.processExit.codes, IsEmpty());
  EXPECT_THAT(CStateEffect::Renders(), ElementsAre(0.0, 0.0));
  EXPECT_EQ(app->demoTime, app->GetPreviewTime());

  // Another group shown: its effects play, those of "main" do not.
  app->CreateGroup("other");
  app->AddEffect("Mosa::CStateEffect", "other state", "other", 0.0, 1000.0, 0);
  Click(app->groupsButton);
  Pick(app->groupList, "other");
  ASSERT_EQ(app->GetShownGroup(), app->FindGroup("other"));
  CStateEffect::Renders().clear();
  Frame(200000);
  EXPECT_EQ(CStateEffect::Renders().size(), 1u);
}

// --- The editor's message boxes -----------------------------------------------------

TEST_F(EditorFrameTest, TheFirstFrameInAnEmptyFolderShowsFileDoesntExistOnTopOfEverything) {
  framework.Frame(0.0);
  ASSERT_THAT(Messages(), ElementsAre(CQueuedMessage{"File doesn't exist", "error"}));
  // The platform's own message box is not used while editing.
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
  ASSERT_EQ(app->GetModalControl(), app->messageBox);

  const std::vector<std::string> texts = Texts(Frame());
  ASSERT_GE(texts.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(texts.end() - 3, texts.end()),
              ElementsAre("error", "File doesn't exist", "OK"));
}

TEST_F(EditorFrameTest, WhileAMessageShowsNothingElseHearsInputAndEnterOrOkDismissIt) {
  FirstFrame();
  app->CreateGroup("main");
  app->CreateGroup("main");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_GE(IndexOf(Texts(Frame()), "1 of 2"), 0);

  // The tabs beneath the box do not hear the click; nor does the Delete key
  // reach the application.
  Click(app->meshesButton);
  EXPECT_EQ(app->meshList->visible, false);
  framework.Send(Orka::Platform::WindowMessage::Kind::kChar, 'x');
  EXPECT_EQ(Messages().size(), 2u);

  // Enter takes the first away, the second shows; OK takes that one.
  framework.Send(Orka::Platform::WindowMessage::Kind::kChar, Orka::Platform::VK::kReturn);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(app->messageBox->visible);
  EXPECT_EQ(IndexOf(Texts(Frame()), "1 of 2"), -1);
  Click(app->messageBox->okButton);
  EXPECT_THAT(Messages(), IsEmpty());
  EXPECT_FALSE(app->messageBox->visible);
  EXPECT_EQ(app->GetModalControl(), nullptr);
  EXPECT_EQ(Orka::App::GetFocusedControl(), nullptr);

  // Input reaches the controls again, and no box is drawn.
  Click(app->meshesButton);
  EXPECT_TRUE(app->meshList->visible);
  EXPECT_EQ(IndexOf(Texts(Frame()), "OK"), -1);
}

TEST_F(EditorFrameTest, TheApplicationGivesTheMessageBoxServiceBackWhenItEnds) {
  EXPECT_EQ(&Orka::Platform::GetMessageBoxes(), &app->messageBoxes);
  // A message nobody dismissed (the framework's last error, say) is not lost.
  Orka::Platform::GetMessageBoxes().Show("Cannot resize", "error");
  app.reset();
  EXPECT_EQ(&Orka::Platform::GetMessageBoxes(), &services.messageBoxes);
  EXPECT_THAT(services.debugOutput.debug, ElementsAre("error: Cannot resize\n"));
}

TEST_F(EditorFrameTest, TheFirstFrameLoadsDemoDemAndRefreshesThePanels) {
  app->NewModifier("Mosa::CModifierOperate", "Pulse");
  app->CreateGroup("intro");
  ASSERT_TRUE(app->SaveDemo("demo.dem"));
  app->NewDemo();
  ASSERT_THAT(Rows(app->operatorList), IsEmpty());

  framework.Frame(0.0);
  EXPECT_THAT(Messages(), IsEmpty());
  EXPECT_THAT(Rows(app->operatorList), ElementsAre("Pulse"));
  EXPECT_THAT(Rows(app->groupList), ElementsAre("main", "intro"));
  EXPECT_EQ(app->GetShownGroup(), app->FindGroup("main"));
}

// --- The player ----------------------------------------------------------------------

TEST_F(PlayerFrameTest, ThePlayerDrawsNoControlAndItsControlsHearNothing) {
  framework.Frame(0.0);
  EXPECT_THAT(services.messageBoxes.shown,
              ElementsAre(Orka::Platform::ShownMessageBox{"File doesn't exist", "error"}));
  EXPECT_THAT(Messages(), IsEmpty());
  EXPECT_EQ(app->GetModalControl(), nullptr);

  EXPECT_THAT(Texts(Frame()), IsEmpty());
  Click(app->meshesButton);
  Click(app->fileButton);
  EXPECT_FALSE(app->meshList->visible);
  EXPECT_FALSE(app->filePanel->visible);
  EXPECT_TRUE(app->effectClassList->visible);
  EXPECT_EQ(Orka::App::GetFocusedControl(), nullptr);
}

}  // namespace
}  // namespace Mosa::Testing
