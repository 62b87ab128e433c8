// The web export: which files of a demo folder go into the web folder, and
// what that folder holds.
#include "editor/web_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "demo/document_records.h"
#include "tests/support/held_fifo.h"

namespace Mosa {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Orka::Patterns::VariableRecord<std::string> Text(const std::string& name, const std::string& value) {
  Orka::Patterns::VariableRecord<std::string> record;
  record.name = name;
  record.value = value;
  return record;
}

class WebExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("mosa-web-export-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    demo_ = root_ / "demo";
    player_ = root_ / "player";
    for (const std::string& file : CWebExport::PlayerFiles()) WriteFile(player_ / file, "player " + file);
    WriteFile(demo_ / "rings.png", "png");
    WriteFile(demo_ / "sub" / "wall.jpg", "jpg");
    WriteFile(demo_ / "Moon Pulse.mp3", "mp3");
    WriteFile(demo_ / "BasicShaders.fx", "fx");
    WriteFile(demo_ / "sync_camera.track", "track");
    WriteFile(demo_ / "demo.sync", "bpm 140\nrows_per_beat 4\n");
    WriteFile(demo_ / "unnamed.png", "not named by the document");
    WriteFile(root_ / "secret.png", "outside");
    fs::create_symlink(root_ / "secret.png", demo_ / "link.png");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A document whose effect, operator and texture stack name texts.
  void WriteDocument(const std::vector<std::string>& effectTexts,
                     const std::vector<std::string>& stackTexts) {
    DocumentRecords records;
    GroupRecord group;
    group.name = "main";
    EffectRecord effect;
    effect.className = "Mosa::CEffectBass";
    effect.name = "music";
    for (size_t i = 0; i < effectTexts.size(); ++i)
      effect.parameters.strings.push_back(Text("text" + std::to_string(i), effectTexts[i]));
    group.effects.push_back(effect);
    records.groups.push_back(group);
    StackedObjectRecord texture;
    texture.key = texture.name = "tex";
    StackModifierRecord modifier;
    modifier.className = "Mosa::CTextureModifierFile";
    for (const std::string& text : stackTexts) modifier.parameters.strings.push_back(Text("FileName", text));
    texture.modifiers.push_back(modifier);
    records.textures.push_back(texture);
    std::ofstream out(demo_ / "demo.dem", std::ios::binary);
    ASSERT_TRUE(WriteDocumentRecords(out, records));
  }

  fs::path root_, demo_, player_;
};

TEST_F(WebExportTest, TheDocumentAndWhatItNamesInsideTheFolderAreListed) {
  WriteDocument({"Moon Pulse.mp3", "a mesh name", "../secret.png", "/etc/hostname", "link.png",
                 "gone.png"},
                {"rings.png", "sub/wall.jpg"});
  WebExportReport report;
  ASSERT_TRUE(CWebExport::ListDemoFiles(demo_.string(), &report)) << report.error;
  const std::vector<std::string> expected = {"demo.dem",     "BasicShaders.fx",  "Moon Pulse.mp3",
                                             "demo.sync",    "rings.png",        "sub/wall.jpg",
                                             "sync_camera.track"};
  EXPECT_EQ(report.files, expected);
  EXPECT_EQ(report.missing, std::vector<std::string>{"gone.png"});
  std::vector<std::string> refused = report.refused;
  std::sort(refused.begin(), refused.end());
  EXPECT_EQ(refused, (std::vector<std::string>{"../secret.png", "/etc/hostname", "link.png"}));
}

TEST_F(WebExportTest, TheWebFolderHoldsThePlayerTheFilesAndTheManifest) {
  WriteDocument({"Moon Pulse.mp3"}, {"sub/wall.jpg"});
  const fs::path out = root_ / "site";
  WebExportReport report;
  ASSERT_TRUE(CWebExport(player_.string()).Export(demo_.string(), out.string(), &report))
      << report.error;
  for (const std::string& file : CWebExport::PlayerFiles())
    EXPECT_EQ(ReadFile(out / file), "player " + file);
  EXPECT_EQ(ReadFile(out / "sub" / "wall.jpg"), "jpg");
  EXPECT_EQ(ReadFile(out / "demo.dem"), ReadFile(demo_ / "demo.dem"));
  EXPECT_FALSE(fs::exists(out / "unnamed.png"));
  EXPECT_EQ(ReadFile(out / "manifest.json"),
            "{\n  \"document\": \"demo.dem\",\n  \"files\": [\n    \"demo.dem\",\n"
            "    \"BasicShaders.fx\",\n    \"Moon Pulse.mp3\",\n    \"demo.sync\",\n"
            "    \"sub/wall.jpg\",\n"
            "    \"sync_camera.track\"\n  ]\n}\n");
}

TEST_F(WebExportTest, NamesWithQuotesAreWrittenAsJsonStrings) {
  WriteFile(demo_ / "say \"hi\"\\.png", "png");
  WriteDocument({"say \"hi\"\\.png"}, {});
  WebExportReport report;
  ASSERT_TRUE(CWebExport(player_.string()).Export(demo_.string(), (root_ / "site").string(), &report));
  EXPECT_NE(ReadFile(root_ / "site" / "manifest.json").find("\"say \\\"hi\\\"\\\\.png\""),
            std::string::npos);
}

TEST_F(WebExportTest, FailuresSayWhy) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string out;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"no document", [this] { fs::remove(demo_ / "demo.dem"); }, "site", "no document"},
      {"a document cut short",
       [this] { WriteFile(demo_ / "demo.dem", std::string("\x05\x00\x00\x00Mo", 6)); }, "site",
       "ends early"},
      {"the demo folder itself", [this] { WriteDocument({}, {}); }, "demo",
       "must not be the demo folder"},
      {"no player", [this] { WriteDocument({}, {}); fs::remove(player_ / "mosa.wasm"); }, "site",
       "mosa.wasm"},
      {"a folder for a document",
       [this] {
         fs::remove(demo_ / "demo.dem");
         fs::create_directory(demo_ / "demo.dem");
       },
       "site", "is not a regular file (a folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    WebExportReport report;
    EXPECT_FALSE(CWebExport(player_.string()).Export(demo_.string(), (root_ / c.out).string(), &report));
    EXPECT_NE(report.error.find(c.said), std::string::npos) << report.error;
  }
}

// The write end is held, so an export that opened the FIFO anyway would
// wait for more bytes until the pipe's watchdog lets go, and then fail
// for another reason.
TEST_F(WebExportTest, AFifoForADocumentIsRefusedWithoutWaiting) {
  Testing::HeldFifo fifo((demo_ / "demo.dem").string(), std::chrono::seconds(3));
  ASSERT_TRUE(fifo.IsOpen());
  WebExportReport report;
  EXPECT_FALSE(
      CWebExport(player_.string()).Export(demo_.string(), (root_ / "site").string(), &report));
  EXPECT_EQ(report.error, "document " + (demo_ / "demo.dem").string() +
                              " is not a regular file (a FIFO); not read");
  EXPECT_FALSE(fs::exists(root_ / "site"));
}

TEST_F(WebExportTest, ThePlayerIsFoundBesideTheBuild) {
  const fs::path build = root_ / "build";
  WriteFile(build / "mosa", "program");
  for (const std::string& file : CWebExport::PlayerFiles())
    WriteFile(root_ / "build-web" / "player" / file, "x");
  EXPECT_EQ(CWebExport::FindPlayer((build / "mosa").string()),
            fs::canonical(root_ / "build-web" / "player").string());
  fs::remove(root_ / "build-web" / "player" / "index.html");
  EXPECT_EQ(CWebExport::FindPlayer((build / "mosa").string()), "");
}

// Each place holds a whole player; the first in the order is taken, and
// the next once it is gone.
TEST_F(WebExportTest, ThePlayerIsLookedForBesideTheBuildThenTheProgramThenTheInstallation) {
  const fs::path bin = root_ / "bin";
  WriteFile(bin / "mosa", "program");
  const std::vector<fs::path> places = {root_ / "build-web" / "player", bin / "player",
                                        root_ / "share" / "mosa" / "web"};
  for (const fs::path& place : places)
    for (const std::string& file : CWebExport::PlayerFiles()) WriteFile(place / file, "x");
  for (const fs::path& place : places) {
    SCOPED_TRACE(place.string());
    EXPECT_EQ(CWebExport::FindPlayer((bin / "mosa").string()), fs::canonical(place).string());
    fs::remove_all(place);
  }
  EXPECT_EQ(CWebExport::FindPlayer((bin / "mosa").string()), "");
}

}  // namespace
}  // namespace Mosa
