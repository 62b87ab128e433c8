// The editor's feedback and safety: the unsaved mark on the title, the
// question before edits would be thrown away, the status line after
// commands and failures, what a deletion leaves referring to nothing, the
// panel key, and the installed effect file copied into a new demo folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "demo/mosa_modifier.h"
#include "editor/dirty_title.h"
#include "editor/effect_file_copy.h"
#include "editor/group_editor.h"
#include "editor/object_referrers.h"
#include "editor/status_line.h"
#include "editor/unsaved_prompt.h"
#include "effects/effect_draw_mesh.h"
#include "generators/mosa_mesh.h"
#include "patterns/object_registry.h"
#include "platform/installed_files.h"
#include "platform/window_message.h"
#include "tests/editor/editor_shell_fixture.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

namespace fs = std::filesystem;
namespace VK = Orka::Platform::VK;
using Kind = Orka::Platform::WindowMessage::Kind;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Vectors = Orka::Patterns::CParametrizableAgregation<Orka::Math::TVector3<float>>;

class MosaFeedbackTest : public EditorShellFixture {
 public:
  // For the tables of actions.
  using EditorShellFixture::app;
  using EditorShellFixture::Click;
  using EditorShellFixture::framework;
  using EditorShellFixture::Retype;
  using EditorShellFixture::services;

  // The first frame loads the document of the folder, which is there.
  MosaFeedbackTest() {
    app->SaveDemo("demo.dem");
    Frame();
  }

  void OpenFilePanel() {
    if (!app->filePanel->visible) Click(app->fileButton);
    ASSERT_TRUE(app->filePanel->visible);
  }
  void Frame() { framework.Frame(++frames_ / 60.0); }
  // The title the window shows now.
  std::string Shown() const {
    const auto& titles = services.windowTitle.titles;
    return titles.empty() ? "" : titles.back();
  }
  // An edit through the controls: the group's length typed.
  void Edit(const std::string& length = "12") {
    Retype(app->lengthBox, length);
    Click(app->playButton);  // the typing run ends
    Click(app->playButton);
  }
  bool Asking() const { return app->unsavedPrompt->IsAsking(); }

  int frames_ = 0;
};

//-----------------------------------------------------------------------------
// The unsaved mark
//-----------------------------------------------------------------------------

TEST(DirtyTitleTest, TheMarkFollowsTheStateAndWhatOthersSetKeepsIt) {
  Orka::Platform::RecordingWindowTitle window;
  window.Set("mosa");
  bool dirty = false;
  CDirtyTitle title(window, [&] { return dirty; });
  title.Refresh();  // clean: the window keeps the title it has
  EXPECT_EQ(window.titles.size(), 1u);
  EXPECT_EQ(title.Get(), "mosa");
  dirty = true;
  title.Refresh();
  EXPECT_EQ(window.Get(), "mosa *");
  EXPECT_EQ(title.Get(), "mosa");
  title.Refresh();  // no change, no new title
  EXPECT_EQ(window.titles.size(), 2u);
  title.Set("Undo: Move effect E1");
  EXPECT_EQ(window.Get(), "Undo: Move effect E1 *");
  // Code that reads the title back and sets it again never doubles the mark.
  title.Set(title.Get() + "!");
  EXPECT_EQ(window.Get(), "Undo: Move effect E1! *");
  dirty = false;
  title.Refresh();
  EXPECT_EQ(window.Get(), "Undo: Move effect E1!");
}

TEST_F(MosaFeedbackTest, TheTitleIsMarkedWhileTheDemoDiffersFromTheLastSave) {
  Frame();
  EXPECT_THAT(Shown(), Not(EndsWith("*")));
  // A click that changes nothing is no edit.
  Click(app->playButton);
  Click(app->playButton);
  Frame();
  EXPECT_THAT(Shown(), Not(EndsWith("*")));
  Edit("12");
  Frame();
  EXPECT_THAT(Shown(), EndsWith(" *"));
  OpenFilePanel();
  Click(app->saveDemoButton);
  Frame();
  EXPECT_THAT(Shown(), Not(EndsWith("*")));
  // Undo after the save differs from the save, and the undo's own title
  // keeps the mark; redo is back at the save.
  Undo();
  Frame();
  EXPECT_THAT(Shown(), ::testing::StartsWith("Undo: Length of group main"));
  EXPECT_THAT(Shown(), EndsWith(" *"));
  Redo();
  Frame();
  EXPECT_EQ(Shown(), "Redo: Length of group main");
}

//-----------------------------------------------------------------------------
// The question before edits are thrown away
//-----------------------------------------------------------------------------

struct GuardedAction {
  const char* name;
  // Starts the action as the user would.
  std::function<void(MosaFeedbackTest&)> start;
  // Whether the action was carried out.
  std::function<bool(MosaFeedbackTest&, const CDemo* before)> done;
};

const GuardedAction kGuarded[] = {
    {"Exit",
     [](MosaFeedbackTest& t) {
       t.OpenFilePanel();
       t.Click(t.app->exitButton);
     },
     [](MosaFeedbackTest& t, const CDemo*) {
       return t.services.processExit.codes == std::vector<int>{0};
     }},
    {"close request",
     [](MosaFeedbackTest& t) {
       if (t.framework.Callbacks().closeRequested()) t.framework.Close();
     },
     [](MosaFeedbackTest& t, const CDemo*) { return t.framework.closed; }},
    {"New Demo",
     [](MosaFeedbackTest& t) {
       t.OpenFilePanel();
       t.Click(t.app->newDemoButton);
     },
     [](MosaFeedbackTest& t, const CDemo* before) { return t.app->demo.get() != before; }},
    {"Load Demo",
     [](MosaFeedbackTest& t) {
       t.OpenFilePanel();
       t.Retype(t.app->loadFileBox, "other.dem");
       t.Click(t.app->loadDemoButton);
     },
     [](MosaFeedbackTest& t, const CDemo* before) { return t.app->demo.get() != before; }},
};

class MosaUnsavedActionTest : public MosaFeedbackTest,
                              public ::testing::WithParamInterface<GuardedAction> {
 protected:
  MosaUnsavedActionTest() {
    // A document for "Load Demo" to load.
    app->SaveDemo("other.dem");
    app->statusLine.Say("");
  }
};

TEST_P(MosaUnsavedActionTest, ActsAtOnceWhenNothingIsUnsaved) {
  const GuardedAction& action = GetParam();
  const CDemo* before = app->demo.get();
  action.start(*this);
  EXPECT_FALSE(Asking());
  EXPECT_TRUE(action.done(*this, before));
}

TEST_P(MosaUnsavedActionTest, AsksWithUnsavedEditsAndEachAnswerDoesItsPart) {
  const GuardedAction& action = GetParam();
  struct Answer {
    const char* name;
    Orka::App::Controls::CButton* CUnsavedPrompt::*button;  // null: Escape
    bool done, saved;
  };
  const Answer answers[] = {{"Cancel", &CUnsavedPrompt::cancelButton, false, false},
                            {"Escape", nullptr, false, false},
                            {"Discard", &CUnsavedPrompt::discardButton, true, false},
                            {"Save", &CUnsavedPrompt::saveButton, true, true}};
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.name);
    Edit(answer.name[0] == 'S' ? "31" : "13");
    ASSERT_TRUE(app->IsDirty());
    const CDemo* before = app->demo.get();
    action.start(*this);
    ASSERT_TRUE(Asking());
    EXPECT_FALSE(action.done(*this, before));
    const std::string document = DemoDocumentBytes(*app->demo);
    if (answer.button) {
      Click(app->unsavedPrompt->*answer.button);
    } else {
      // Claimed by the box: the framework does not close for it either.
      EXPECT_TRUE(framework.Send(Kind::kKeyDown, VK::kEscape));
      framework.Send(Kind::kKeyUp, VK::kEscape);
    }
    EXPECT_FALSE(Asking());
    EXPECT_EQ(action.done(*this, before), answer.done);
    if (answer.saved) {
      std::ifstream in(app->saveFileBox->text, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), document);
    }
    if (answer.done) return;  // the program would have ended or moved on
  }
}

TEST_P(MosaUnsavedActionTest, ASaveThatFailsStaysAndSaysSo) {
  const GuardedAction& action = GetParam();
  Edit();
  OpenFilePanel();
  Retype(app->saveFileBox, "no/such/folder/demo.dem");
  const CDemo* before = app->demo.get();
  action.start(*this);
  ASSERT_TRUE(Asking());
  Click(app->unsavedPrompt->saveButton);
  EXPECT_FALSE(action.done(*this, before));
  EXPECT_TRUE(app->IsDirty());
  // The reason follows the file's name.
  EXPECT_TRUE(app->statusLine.Text().starts_with("Could not save no/such/folder/demo.dem"))
      << app->statusLine.Text();
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kError);
}

INSTANTIATE_TEST_SUITE_P(EveryGuardedAction, MosaUnsavedActionTest, ::testing::ValuesIn(kGuarded),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST_F(MosaFeedbackTest, ThePlayerClosesAtOnce) {
  app.reset();
  app = std::make_unique<CMosa>(false);
  EXPECT_TRUE(app->OnCloseRequest());
}

//-----------------------------------------------------------------------------
// The status line
//-----------------------------------------------------------------------------

TEST_F(MosaFeedbackTest, CommandsSayWhatTheyDid) {
  OpenFilePanel();
  Click(app->saveDemoButton);
  const auto bytes = fs::file_size("demo.dem");
  ASSERT_LT(bytes, 1024u);
  EXPECT_EQ(app->statusLine.Text(), "Saved demo.dem (" + std::to_string(bytes) + " bytes)");
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kNote);

  OpenFilePanel();
  Retype(app->imageFileBox, "wood.jpg");
  Click(app->importTextureButton);
  EXPECT_EQ(app->statusLine.Text(), "Imported texture Twood from wood.jpg");

  OpenFilePanel();
  Retype(app->sceneFileBox, "missing.ksc");
  Click(app->importSceneButton);
  EXPECT_EQ(app->statusLine.Text(), "Could not import missing.ksc");
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kError);
  EXPECT_THAT(Messages(), ElementsAre(CQueuedMessage{"File doesn't exist", "Error"}));
  Key(VK::kEscape);

  // A save of kibibytes is told in KB.
  for (int k = 0; k < 40; ++k)
    app->AddEffect(CEffectDrawMesh::kClassName, "E" + std::to_string(k), "main", 0, 1, 0);
  OpenFilePanel();
  Click(app->saveDemoButton);
  const auto big = fs::file_size("demo.dem");
  ASSERT_GE(big, 1024u);
  EXPECT_EQ(app->statusLine.Text(),
            "Saved demo.dem (" + std::to_string((big + 512) / 1024) + " KB)");
}

TEST_F(MosaFeedbackTest, ErrorsOfTheDebugOutputShowWhileTheEditorRuns) {
  Orka::Platform::ErrorString("ERROR: image file wood.jpg cannot be opened: No such file\n");
  EXPECT_EQ(app->statusLine.Text(), "ERROR: image file wood.jpg cannot be opened: No such file");
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kError);
  // Diagnostics pass on and stay off the line.
  Orka::Platform::DiagnosticString("NO 2DATA CONVERSION IN CASCIIConversor<int>\n");
  EXPECT_EQ(app->statusLine.Text(), "ERROR: image file wood.jpg cannot be opened: No such file");
  EXPECT_THAT(services.debugOutput.debug,
              ElementsAre("ERROR: image file wood.jpg cannot be opened: No such file\n",
                          "NO 2DATA CONVERSION IN CASCIIConversor<int>\n"));
  // The services are given back at the end.
  app.reset();
  EXPECT_EQ(&Orka::Platform::GetDebugOutput(), &services.debugOutput);
  EXPECT_EQ(&Orka::Platform::GetWindowTitle(), &services.windowTitle);
}

// An empty folder is where a new demo begins: its first frame says so,
// plainly, instead of the error of a file that cannot be opened (which
// still reaches standard error). A document that is there but refused
// keeps its error.
class MosaFirstFrameTest : public EditorShellFixture {};

TEST_F(MosaFirstFrameTest, AFolderWithoutADocumentIsANewDemo) {
  framework.Frame(0.0);
  EXPECT_EQ(app->statusLine.Text(),
            "A new demo: no demo.dem here yet; File, \"Save Demo\" writes it");
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kNote);
  EXPECT_THAT(services.debugOutput.debug,
              ::testing::Contains(::testing::HasSubstr("demo.dem cannot be opened")));
}

TEST_F(MosaFirstFrameTest, ADocumentThereButRefusedKeepsItsError) {
  std::filesystem::create_directory("demo.dem");  // there, but no file
  framework.Frame(0.0);
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kError) << app->statusLine.Text();
}

TEST_F(MosaFeedbackTest, TheStatusLineIsDrawnOverTheControlsAndUnderTheQuestion) {
  const auto indexOf = [](const std::vector<std::string>& texts, const std::string& text) {
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? -1 : static_cast<long>(found - texts.begin());
  };
  const auto frameTexts = [this] {
    Device().ClearLog();
    Frame();
    return DrawnTexts(Device());
  };
  app->statusLine.Say("Saved demo.dem (19 KB)");
  std::vector<std::string> texts = frameTexts();
  EXPECT_GT(indexOf(texts, "Saved demo.dem (19 KB)"), indexOf(texts, "Curves/Timeline"));
  EXPECT_GE(indexOf(texts, "Curves/Timeline"), 0);

  Edit();
  OpenFilePanel();
  Click(app->exitButton);
  ASSERT_TRUE(Asking());
  EXPECT_EQ(app->GetModalControl(), app->unsavedPrompt);
  EXPECT_TRUE(services.processExit.codes.empty());
  app->statusLine.Say("Saved demo.dem (19 KB)");
  texts = frameTexts();
  EXPECT_LT(indexOf(texts, "Saved demo.dem (19 KB)"), indexOf(texts, "Discard"));
  EXPECT_GE(indexOf(texts, "Saved demo.dem (19 KB)"), 0);
  // Ten seconds on, the line is gone.
  services.timer.Advance(CStatusLine::kShownMs);
  texts = frameTexts();
  EXPECT_EQ(indexOf(texts, "Saved demo.dem (19 KB)"), -1);
}

//-----------------------------------------------------------------------------
// Deletions
//-----------------------------------------------------------------------------

TEST(ObjectReferrersTest, DeletionsNameWhatStillRefersToThem) {
  Orka::Platform::ScopedRecordingServices services;
  Orka::App::CBuilderSet builders;
  ResetDemoModel();
  CDemo demo;
  IEffect* rock = demo.AddEffect(CEffectDrawMesh::kClassName, "Rock", "main", 0, 1, 0);
  ASSERT_NE(rock, nullptr);
  static_cast<Vectors&>(*rock).FindVariable("position")->SetReference("Sum", "MakeVector");
  IEffect* stone = demo.AddEffect(CEffectDrawMesh::kClassName, "Stone", "main", 0, 1, 1);
  ASSERT_NE(stone, nullptr);
  EXPECT_THAT(ReferrersOf(demo, "Sum"), ElementsAre("effect Rock"));
  // "mesh_id" is "MyMesh" by default: both name it.
  EXPECT_THAT(ReferrersOf(demo, "MyMesh"), ElementsAre("effect Rock", "effect Stone"));
  EXPECT_THAT(ReferrersOf(demo, "Nobody"), IsEmpty());

  bool referred = false;
  EXPECT_EQ(DescribeDeletions(demo, {"Delete operator Sum"}, &referred),
            "Deleted operator Sum; still referred to by effect Rock");
  EXPECT_TRUE(referred);
  EXPECT_EQ(
      DescribeDeletions(demo, {"Move effect Rock", "Delete curve C", "Delete effect X"}, &referred),
      "Deleted curve C and effect X");
  EXPECT_FALSE(referred);
  EXPECT_EQ(DescribeDeletions(demo, {"Delete modifier of mesh MyMesh"}),
            "Deleted modifier of mesh MyMesh");
  EXPECT_EQ(DescribeDeletions(demo, {"New effect Y"}), "");
  ResetDemoModel();
}

TEST_F(MosaFeedbackTest, DeletingWhatOthersReferToSaysWhoAndUndoBringsItBack) {
  // The operator "Sum" and the mesh "MyMesh", both named by the effect Rock.
  Click(app->modifiersButton);
  ClickRow(app->operatorClassList, 0);
  Retype(app->modifierNameBox, "Sum");
  Click(app->newModifierButton);
  ASSERT_TRUE(GetOperatorMap().count("Sum"));
  Click(app->meshesButton);
  Retype(app->meshNameBox, "MyMesh");
  Click(app->newMeshButton);
  ASSERT_NE(FindMesh("MyMesh"), nullptr);
  IEffect* rock = app->AddEffect(CEffectDrawMesh::kClassName, "Rock", "main", 0, 10, 1);
  ASSERT_NE(rock, nullptr);
  static_cast<Vectors&>(*rock).FindVariable("position")->SetReference("Sum", "MakeVector");
  app->RecordEdit();

  Click(app->modifiersButton);
  ASSERT_TRUE(Pick(app->operatorList, "Sum"));
  Click(app->deleteOperatorButton);
  EXPECT_EQ(app->statusLine.Text(), "Deleted operator Sum; still referred to by effect Rock");
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kError);
  EXPECT_EQ(Orka::Patterns::FindObject("Sum"), nullptr);
  // The reference then reports its missing target (each time it is read);
  // the deletion's words stay a while first.
  Orka::Platform::ErrorString("Error, unknown virtualvariable\n");
  EXPECT_EQ(app->statusLine.Text(), "Deleted operator Sum; still referred to by effect Rock");
  services.timer.Advance(4000);
  EXPECT_EQ(app->statusLine.Text(), "Error, unknown virtualvariable");
  Undo();
  EXPECT_TRUE(GetOperatorMap().count("Sum"));
  EXPECT_NE(Orka::Patterns::FindObject("Sum"), nullptr);

  Click(app->meshesButton);
  ASSERT_TRUE(Pick(app->meshList, "MyMesh"));
  Key(VK::kDelete);
  EXPECT_EQ(FindMesh("MyMesh"), nullptr);
  EXPECT_EQ(app->statusLine.Text(), "Deleted mesh MyMesh; still referred to by effect Rock");
  Undo();
  EXPECT_NE(FindMesh("MyMesh"), nullptr);

  // Nothing refers to what is deleted: a plain note.
  Click(app->meshesButton);
  Retype(app->meshNameBox, "Spare");
  Click(app->newMeshButton);
  ASSERT_TRUE(Pick(app->meshList, "Spare"));
  Key(VK::kDelete);
  EXPECT_EQ(app->statusLine.Text(), "Deleted mesh Spare");
  EXPECT_EQ(app->statusLine.GetKind(), CStatusLine::Kind::kNote);
}

//-----------------------------------------------------------------------------
// The panel key
//-----------------------------------------------------------------------------

TEST_F(MosaFeedbackTest, F2HidesAndShowsThePanelsUnlessABoxTypes) {
  constexpr int kF2 = VK::kF1 + 1;
  const std::vector<Orka::App::CControl*> left = {app->effectClassList, app->createEffectButton,
                                                  app->parameterList,   app->parameterBox,
                                                  app->fileButton,      app->texturesButton};
  const std::vector<Orka::App::CControl*> staying = {app->groupEditor, app->lengthBox,
                                                     app->playButton, app->startBox};
  Click(app->playButton);
  Click(app->playButton);  // the focus on a button, no box
  Key(kF2);
  EXPECT_TRUE(app->PanelsHidden());
  for (auto* control : left) EXPECT_FALSE(control->visible);
  for (auto* control : staying) EXPECT_TRUE(control->visible);
  // A click where the panels were reaches no hidden control.
  Click(app->createEffectButton);
  EXPECT_TRUE(app->GetShownGroup()->effects.empty());
  Key(kF2);
  EXPECT_FALSE(app->PanelsHidden());
  for (auto* control : left) EXPECT_TRUE(control->visible);
  // The panels that were hidden by a tab stay hidden.
  EXPECT_FALSE(app->textureModifierList->visible);

  // In a text box F2 is no command.
  Click(app->lengthBox);
  Key(kF2);
  EXPECT_FALSE(app->PanelsHidden());
}

//-----------------------------------------------------------------------------
// The installed effect file
//-----------------------------------------------------------------------------

TEST(EffectFileCopyTest, OnlyAMissingBasicShadersIsCopiedFromTheInstalledPlaces) {
  TempFolder demo, program;
  std::ofstream(program.Path() + "/BasicShaders.fx") << "technique Specular {}\n";
  std::string said;
  // Another name is never made up.
  EXPECT_FALSE(CopyInstalledEffectFile("Mine.fx", demo.Path(), program.Path(), &said));
  EXPECT_EQ(said, "");
  EXPECT_FALSE(fs::exists(demo.Path() + "/Mine.fx"));
  // Something that is there (a FIFO, say) is the reader's to refuse.
  ASSERT_EQ(mkfifo((demo.Path() + "/BasicShaders.fx").c_str(), 0600), 0);
  EXPECT_FALSE(CopyInstalledEffectFile("BasicShaders.fx", demo.Path(), program.Path(), &said));
  EXPECT_EQ(said, "");
  fs::remove(demo.Path() + "/BasicShaders.fx");
  // Missing: copied, and said.
  EXPECT_TRUE(CopyInstalledEffectFile("BasicShaders.fx", demo.Path(), program.Path(), &said));
  EXPECT_EQ(said, "Copied BasicShaders.fx from " + program.Path() + " to the demo folder");
  std::ifstream copy(demo.Path() + "/BasicShaders.fx");
  std::string line;
  std::getline(copy, line);
  EXPECT_EQ(line, "technique Specular {}");
  // Nothing installed: told why.
  TempFolder empty, bare;
  EXPECT_FALSE(CopyInstalledEffectFile("BasicShaders.fx", bare.Path(), empty.Path(), &said));
  EXPECT_EQ(said, "No BasicShaders.fx in the demo folder, and none is installed");
}

TEST(EffectFileCopyTest, WhileInstalledAMissingBasicShadersIsCopiedWhenAnEffectAsksForIt) {
  Orka::Platform::ScopedRecordingServices services;
  ScopedWorkFolder demo;
  TempFolder program;
  std::ofstream(program.Path() + "/BasicShaders.fx") << "technique Specular {}\n";
  {
    CStatusLine line;
    CScopedEffectFileCopy copy(line, program.Path());
    EXPECT_EQ(Orka::Platform::EffectFilePath("BasicShaders.fx"), "BasicShaders.fx");
    EXPECT_TRUE(fs::is_regular_file("BasicShaders.fx"));
    EXPECT_EQ(line.Text(), "Copied BasicShaders.fx from " + program.Path() + " to the demo folder");
    // Another name is looked up as before.
    EXPECT_EQ(Orka::Platform::EffectFilePath("Other.fx"), "Other.fx");
    EXPECT_FALSE(fs::exists("Other.fx"));
  }
  // Without the editor nothing is copied.
  fs::remove("BasicShaders.fx");
  Orka::Platform::EffectFilePath("BasicShaders.fx");
  EXPECT_FALSE(fs::exists("BasicShaders.fx"));
}

}  // namespace
}  // namespace Mosa::Testing
