// The player's document changed on disk while the demo plays: the next
// frame plays the new demo at the same demo time, whether the document was
// saved by renaming over it or removed and written anew; a half-written
// document leaves the demo playing as it was. The editor keeps the user's
// demo, whatever happens to the file. Image files saved anew are the
// pictures of the next frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "demo/demo_document.h"
#include "demo/document_objects.h"
#include "demo/modifier_operate.h"
#include "editor/image_browser.h"
#include "editor/mosa.h"
#include "editor/thumbnail.h"
#include "engine/texture.h"
#include "engine/zef_resource.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "patterns/builder.h"
#include "platform/file_watch.h"
#include "platform/files/recording_file_watch.h"
#include "platform/files/replace_file.h"
#include "platform/image/image_file.h"
#include "platform/recording/recording_device.h"
#include "tests/support/box_mesh.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/live_objects.h"
#include "tests/support/manual_framework.h"

namespace Mosa::Testing {
namespace {

// The bytes of a document whose "main" (100 s) holds one logging effect
// of that name over all of it, and the texture object "photo" of the
// image file "photo.png".
std::string DocumentOf(const std::string& effectName) {
  CDemo demo;
  demo.FindGroup("main")->length = 100.0;
  EXPECT_NE(demo.AddEffect(CLoggingEffect::kClassName, effectName, "main", 0.0, 100.0, 0), nullptr);
  CTexture photo;
  photo.name = "photo";
  auto* file = new CTextureModifierFile;
  file->Orka::Patterns::CParametrizableAgregation<std::string>::SetValue("filename", "photo.png");
  photo.AddModifier(file);
  GetTextureMap().emplace("photo", &photo);
  std::ostringstream bytes(std::ios::binary);
  EXPECT_TRUE(WriteDemoDocument(bytes, demo));
  GetTextureMap().clear();
  return bytes.str();
}

// A document of every kind of object a load makes: effects "NAME" and
// "NAME2" in "main" and a group "other", the operator "op", the curve
// "path", the texture objects "photo" (of photo.png) and "plain", and the
// mesh object "box" whose box source makes a vertex buffer.
std::string RichDocumentOf(const std::string& effectName) {
  CDemo demo;
  demo.FindGroup("main")->length = 100.0;
  EXPECT_NE(demo.AddGroup("other"), nullptr);
  for (const char* group : {"main", "other"}) {
    const std::string name = effectName + (std::string(group) == "main" ? "" : "2");
    EXPECT_NE(demo.AddEffect(CLoggingEffect::kClassName, name, group, 0.0, 100.0, 0), nullptr);
  }
  EXPECT_NE(CreateOperator(CModifierOperate::kClassName, "op"), nullptr);
  CCurve* path = CreateCurve("path");
  path->keys = {{0.0f, 1.0f, 2.0f}, {1.0f, 2.0f, 3.0f}};
  CTexture photo, plain;
  photo.name = "photo";
  plain.name = "plain";
  auto* file = new CTextureModifierFile;
  file->Orka::Patterns::CParametrizableAgregation<std::string>::SetValue("filename", "photo.png");
  photo.AddModifier(file);
  GetTextureMap().emplace("photo", &photo);
  GetTextureMap().emplace("plain", &plain);
  CMosaMesh box;
  box.name = "box";
  box.AddModifier(new Orka::Testing::CBoxSource);
  GetMeshMap().emplace("box", &box);
  std::ostringstream bytes(std::ios::binary);
  EXPECT_TRUE(WriteDemoDocument(bytes, demo));
  GetTextureMap().clear();
  GetMeshMap().clear();
  GetOperatorMap().clear();
  GetCurveMap().clear();
  return bytes.str();
}

// The 2 x 2 image file in one colour.
void WritePhoto(uint32_t argb) {
  ASSERT_TRUE(Orka::Platform::WritePngFile("photo.png", 2, 2, std::vector<uint32_t>(4, argb)));
}

class DocumentReloadTest : public DemoModelFixture {
 protected:
  DocumentReloadTest() {
    char pattern[] = "/tmp/mosa_reload_test_XXXXXX";
    folder_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    watch_ = Orka::Platform::CreateSystemFileWatch();
    scope_ = std::make_unique<Orka::Platform::ScopedFileWatch>(*watch_);
    SetDemoPlayer(nullptr);
    framework.windowedOverride = true;
  }
  ~DocumentReloadTest() override {
    app.reset();
    scope_.reset();
    std::filesystem::current_path(previous_);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  void Start(bool editing) {
    WritePhoto(0xFFFF0000);
    std::ofstream("demo.dem", std::ios::binary) << DocumentOf("first");
    app = std::make_unique<CMosa>(editing);
    app->Run(true);
    services.timer.Set(5000);
    framework.Frame(0.0);  // loads the document
  }

  // A frame at the timer reading; what the demo's effects rendered in it.
  std::vector<std::string> RenderedAt(uint32_t milliseconds) {
    log.clear();
    services.timer.Set(milliseconds);
    framework.Frame(0.0);
    std::vector<std::string> rendered;
    std::copy_if(log.begin(), log.end(), std::back_inserter(rendered),
                 [](const std::string& line) { return line.find(".Render ") != std::string::npos; });
    return rendered;
  }

  Orka::Patterns::CBuilder<ITextureModifier, CTextureModifierFile> fileBuilder_;
  Orka::Patterns::CBuilder<IMeshModifier, Orka::Testing::CBoxSource> boxBuilder_;
  std::filesystem::path folder_, previous_;
  std::unique_ptr<Orka::Platform::FileWatch> watch_;
  std::unique_ptr<Orka::Platform::ScopedFileWatch> scope_;
  Orka::Testing::ManualFramework framework;
  Orka::Testing::ScopedFramework scoped{&framework};
  std::unique_ptr<CMosa> app;
};

using ::testing::ElementsAre;

TEST_F(DocumentReloadTest, ThePlayerPlaysTheNewDocumentAtTheSameTime) {
  ASSERT_NE(watch_, nullptr);
  Start(false);
  EXPECT_THAT(RenderedAt(5000), ElementsAre("first.Render 0"));
  EXPECT_THAT(RenderedAt(7000), ElementsAre("first.Render 2"));

  // Saved as the editor saves: written beside and renamed over.
  ASSERT_TRUE(Orka::Platform::ReplaceFile("demo.dem", DocumentOf("second")));
  EXPECT_THAT(RenderedAt(8000), ElementsAre("second.Render 3"));

  // Half written in place: the demo plays on as it was.
  const std::string third = DocumentOf("third");
  std::ofstream("demo.dem", std::ios::binary | std::ios::trunc) << third.substr(0, third.size() / 2);
  EXPECT_THAT(RenderedAt(9000), ElementsAre("second.Render 4"));
  EXPECT_NE(services.debugOutput.DebugText().find(
                "ERROR: document demo.dem changed and does not read whole; the demo plays on as it was\n"),
            std::string::npos);
  // The names of the demo playing still resolve.
  EXPECT_NE(Orka::Patterns::FindObject("second"), nullptr);
  EXPECT_EQ(Orka::Patterns::FindObject("third"), nullptr);

  // Removed, then written anew.
  std::filesystem::remove("demo.dem");
  EXPECT_THAT(RenderedAt(10000), ElementsAre("second.Render 5"));
  std::ofstream("demo.dem", std::ios::binary) << third;
  EXPECT_THAT(RenderedAt(11000), ElementsAre("third.Render 6"));
  EXPECT_THAT(RenderedAt(12000), ElementsAre("third.Render 7"));
}

// Each document read again replaces the demo playing and gives the
// replaced one back: its effects, operators, curves, texture and mesh
// objects, and the device buffers they made. However many saves the
// player reads, it holds as many live objects as after the first; so does
// a save that does not read whole, which leaves the demo playing.
TEST_F(DocumentReloadTest, ThePlayerGivesEveryReplacedDemoBack) {
  ASSERT_NE(watch_, nullptr);
  // Written before the player takes the process-wide maps.
  std::vector<std::string> documents;
  for (int save = 0; save < 21; ++save) documents.push_back(RichDocumentOf("e" + std::to_string(save)));
  const std::string cut = RichDocumentOf("cut");
  ResetDemoModel();
  Start(false);

  const auto live = [&] { return CountLiveObjects(*framework.Recording()); };
  const auto renders = [](const std::vector<std::string>& rendered, const std::string& name) {
    return rendered.size() == 1 && rendered[0].rfind(name + ".Render ", 0) == 0;
  };
  uint32_t now = 5000;
  LiveObjects first{};
  for (size_t save = 0; save < documents.size(); ++save) {
    const std::string name = "e" + std::to_string(save);
    ASSERT_TRUE(Orka::Platform::ReplaceFile("demo.dem", documents[save]));
    now += 100;
    ASSERT_TRUE(renders(RenderedAt(now), name)) << name;
    ASSERT_NE(Orka::Patterns::FindObject(name + "2"), nullptr);
    ASSERT_NE(Orka::Patterns::FindObject("path"), nullptr);
    ASSERT_NE(FindMesh("box"), nullptr);
    if (save == 0) {
      first = live();
      EXPECT_EQ(first.vertexBuffers, 1) << Describe(first);
      continue;
    }
    ASSERT_EQ(live(), first) << "after " << save + 1 << " saves: " << Describe(live())
                             << "; after the first: " << Describe(first);
  }
  // Cut short: the demo plays on, and what the reader made of it is given
  // back with the next demo that reads whole.
  std::ofstream("demo.dem", std::ios::binary | std::ios::trunc) << cut.substr(0, cut.size() - 20);
  now += 100;
  EXPECT_TRUE(renders(RenderedAt(now), "e20"));
  ASSERT_TRUE(Orka::Platform::ReplaceFile("demo.dem", documents[3]));
  now += 100;
  EXPECT_TRUE(renders(RenderedAt(now), "e3"));
  EXPECT_EQ(live(), first) << Describe(live()) << "; after the first: " << Describe(first);

  // The player's controls, never shown, point at nothing of a demo gone:
  // its thumbnails are those of the texture objects playing.
  ASSERT_EQ(app->imageBrowser->children.size(), 2u);
  EXPECT_EQ(static_cast<const CThumbnail*>(app->imageBrowser->children[0])->textureObject,
            GetTextureMap().at("photo"));
  EXPECT_EQ(static_cast<const CThumbnail*>(app->imageBrowser->children[1])->textureObject,
            GetTextureMap().at("plain"));
}

// The frame takes the changes first: the picture of the image file saved
// since the last frame is the one drawn in this one, in the player and in
// the editor alike.
TEST_F(DocumentReloadTest, AnImageFileSavedAnewIsThePictureOfTheNextFrame) {
  ASSERT_NE(watch_, nullptr);
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "editor" : "player");
    Start(editing);
    auto picture = [] {
      const Orka::Zef::CTexture* cached = Orka::Zef::FindCachedTexture("photo.png");
      const auto* texture =
          cached ? static_cast<const Orka::Platform::RecordingTexture*>(cached->GetDeviceTexture())
                 : nullptr;
      return texture ? texture->Texels(0) : std::vector<uint32_t>{};
    };
    EXPECT_EQ(picture(), std::vector<uint32_t>(4, 0xFFFF0000));
    WritePhoto(0xFF0000FF);
    framework.Frame(0.0);
    EXPECT_EQ(picture(), std::vector<uint32_t>(4, 0xFF0000FF));
    app.reset();
  }
}

TEST_F(DocumentReloadTest, TheEditorKeepsTheDemoBeingEdited) {
  ASSERT_NE(watch_, nullptr);
  Start(true);
  framework.Frame(0.0);
  ASSERT_TRUE(Orka::Platform::ReplaceFile("demo.dem", DocumentOf("second")));
  framework.Frame(0.0);
  framework.Frame(0.0);
  ASSERT_EQ(app->demo->FindGroup("main")->effects.size(), 1u);
  EXPECT_EQ(app->demo->FindGroup("main")->effects[0]->name, "first");
}

}  // namespace
}  // namespace Mosa::Testing
