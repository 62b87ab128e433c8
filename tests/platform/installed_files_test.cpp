// Where the program's own files are found: the demo folder, then
// PREFIX/share/mosa, then beside the executable; and which effect file a
// shader effect compiles for the name it is given.
#include "platform/installed_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/held_fifo.h"

namespace Orka::Platform {
namespace {

namespace fs = std::filesystem;

// A demo folder and an installation (PREFIX/bin is the program's folder)
// side by side in one temporary folder.
struct Installation {
  Installation() {
    for (const char* folder : {"demo", "prefix/bin", "prefix/share/mosa"})
      fs::create_directories(root.File(folder));
  }
  fs::path Demo() const { return root.File("demo"); }
  fs::path Bin() const { return root.File("prefix/bin"); }
  fs::path Share() const { return root.File("prefix/share/mosa"); }
  Mosa::Testing::TempFolder root;
};

TEST(InstalledFiles, PlacesRunFromTheDemoFolderToTheInstallationToBesideTheProgram) {
  EXPECT_EQ(InstalledFilePlaces("/d", "/p/bin"),
            (std::vector<fs::path>{"/d", "/p/share/mosa", "/p/bin"}));
  EXPECT_EQ(InstalledFilePlaces({}, "/p/bin"), (std::vector<fs::path>{"/p/share/mosa", "/p/bin"}));
  EXPECT_EQ(InstalledFilePlaces("/d", {}), (std::vector<fs::path>{"/d"}));
  EXPECT_EQ(InstalledDataFolder("/p/bin"), fs::path("/p/share/mosa"));
  EXPECT_EQ(InstalledDataFolder({}), fs::path());
}

TEST(InstalledFiles, TheFirstPlaceHoldingTheFileWins) {
  enum Place { kDemo = 1, kShare = 2, kBin = 4 };
  struct Case {
    const char* label;
    int holders;         // places holding a file of that name
    int danglingLinks;   // places holding a link to nothing instead
    std::optional<Place> found;
  };
  const Case cases[] = {
      {"everywhere", kDemo | kShare | kBin, 0, kDemo},
      {"installed and beside", kShare | kBin, 0, kShare},
      {"beside only (a build tree)", kBin, 0, kBin},
      {"demo folder only", kDemo, 0, kDemo},
      {"nowhere", 0, 0, std::nullopt},
      {"a dangling link in the demo folder counts as none", kShare, kDemo, kShare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Installation install;
    const std::pair<Place, fs::path> places[] = {
        {kDemo, install.Demo()}, {kShare, install.Share()}, {kBin, install.Bin()}};
    for (const auto& [place, folder] : places) {
      if (c.holders & place) std::ofstream(folder / "BasicShaders.fx") << "technique T {}";
      if (c.danglingLinks & place) fs::create_symlink(folder / "gone.fx", folder / "BasicShaders.fx");
    }
    const std::optional<fs::path> found =
        FindInstalledFile("BasicShaders.fx", install.Demo(), install.Bin());
    if (!c.found) {
      EXPECT_FALSE(found) << *found;
      continue;
    }
    ASSERT_TRUE(found);
    for (const auto& [place, folder] : places)
      if (place == *c.found) {
        EXPECT_EQ(*found, folder / "BasicShaders.fx");
      }
  }
}

// In the working folder (the player's demo folder), the name a demo gives is
// compiled as given whenever something is there; only a missing bare name
// is looked up among the installed files. This test program has no
// BasicShaders.fx installed beside it, so a missing name stays as given.
TEST(InstalledFiles, AnEffectFileThatIsThereIsTakenAsNamed) {
  Mosa::Testing::TempFolder work;
  const fs::path before = fs::current_path();
  fs::current_path(work.Path());
  std::ofstream("mine.fx") << "technique T {}";
  Mosa::Testing::HeldFifo fifo(work.File("pipe.fx"));
  fs::create_directories("sub");
  EXPECT_EQ(EffectFilePath("mine.fx"), "mine.fx");
  EXPECT_EQ(EffectFilePath("pipe.fx"), "pipe.fx") << "a FIFO is refused by the reader, not replaced";
  EXPECT_EQ(EffectFilePath("sub"), "sub") << "so is a folder";
  EXPECT_EQ(EffectFilePath("sub/missing.fx"), "sub/missing.fx") << "a path is taken as spelled";
  EXPECT_EQ(EffectFilePath("NoSuchShaders.fx"), "NoSuchShaders.fx");
  EXPECT_EQ(EffectFilePath(""), "");
  fs::current_path(before);
}

}  // namespace
}  // namespace Orka::Platform
