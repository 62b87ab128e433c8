// The player run from an installation: a demo folder without the effect
// file its shader effect names draws with the installed one
// (PREFIX/share/mosa), and says so; with none installed the missing file
// is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/document_records.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// "main" of 0.1 s with one shader effect over it, all parameters left at
// their defaults ("FXFile" = "BasicShaders.fx").
std::string ShaderEffectDocument() {
  Mosa::DocumentRecords records;
  Mosa::GroupRecord main{"CGroup", "main", 0.1, {}};
  main.effects.push_back({"Mosa::CEffectShader", "shade", 0.0f, 0.1f, 0, {}});
  records.groups.push_back(main);
  std::ostringstream out(std::ios::binary);
  Mosa::WriteDocumentRecords(out, records);
  return out.str();
}

TEST(InstalledShaders, AMissingEffectFileIsTakenFromTheInstallation) {
  if (!fs::exists(Mosa::Testing::MosaProgram()))
    GTEST_SKIP() << "no " << Mosa::Testing::MosaProgram() << " built";
  const std::string shaders = std::string(MOSA_SOURCE_DIR) + "/samples/BasicShaders.fx";
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "installed" : "not installed");
    Mosa::Testing::TempFolder root;
    fs::create_directories(root.File("prefix/bin"));
    fs::create_directories(root.File("demo"));
    const std::string program = root.File("prefix/bin/mosa");
    ASSERT_TRUE(fs::copy_file(Mosa::Testing::MosaProgram(), program));
    if (installed) {
      fs::create_directories(root.File("prefix/share/mosa"));
      fs::copy_file(shaders, root.File("prefix/share/mosa/BasicShaders.fx"));
    }
    std::ofstream(root.File("demo/demo.dem"), std::ios::binary) << ShaderEffectDocument();
    const Mosa::Testing::ChildOutcome outcome =
        Mosa::Testing::RunChild({program, "--offscreen", "--size", "64x48", "--dir",
                                 root.File("demo"), "--render", root.File("out"), "--fps", "10"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string used = "effect file BasicShaders.fx is not in the demo folder; using " +
                             root.File("prefix/share/mosa/BasicShaders.fx");
    if (installed) {
      EXPECT_NE(outcome.err.find(used), std::string::npos) << outcome.err;
      EXPECT_EQ(outcome.err.find("cannot open the effect file"), std::string::npos) << outcome.err;
    } else {
      EXPECT_EQ(outcome.err.find("using "), std::string::npos) << outcome.err;
      EXPECT_NE(outcome.err.find("BasicShaders.fx"), std::string::npos) << outcome.err;
    }
  }
}

}  // namespace
