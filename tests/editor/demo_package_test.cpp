// "Build Demo" in the File panel: the old archives removed, the archiver
// started without a shell in the "demo" folder with its exact argument line
// and the password in its environment only, its output in the log beside
// the folder, and the window titles of success and of every failure. The
// archiver is a recording stand-in or a small script in its place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/demo_package.h"
#include "tests/editor/editor_shell_fixture.h"

namespace Mosa::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kBuilding = "Building Demo.rar [This may take a while]...";

// Sets an environment variable for a scope (unset when value is null).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old, hadOld_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (hadOld_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoPackageTest : public EditorShellFixture {
 protected:
  DemoPackageTest() : current(fs::current_path()) {
    fs::create_directory("demo");
    for (const char* name : {"moonpulse.bin", "demo.zip", "demo.dem", "Moon Pulse.mp3"})
      std::ofstream(fs::path("demo") / name) << "old " << name;
  }

  void BuildDemo() {
    if (!app->filePanel->visible) Click(app->fileButton);
    Click(app->buildDemoButton);
  }

  // A stand-in archiver "rar" in the work folder: it writes what it was
  // given beside the demo folder, prints to both streams and exits with
  // exitCode.
  void WriteStandIn(int exitCode) {
    std::ofstream script("rar");
    script << "#!/bin/sh\n"
              "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > ../args.txt\n"
              "pwd > ../pwd.txt\n"
              "printf '%s' \"$RAR\" > ../rar.txt\n"
              "LC_ALL=C ls -A > ../listing.txt\n"
              "tr '\\0' ' ' < /proc/$$/cmdline > ../cmdline.txt\n"
              "if read line; then echo \"input $line\"; else echo 'no input'; fi > ../input.txt\n"
              "echo packing demo.dem\n"
              "echo 'a warning' >&2\n"
              "exit "
           << exitCode << "\n";
    script.close();
    fs::permissions("rar", fs::perms::owner_all);
  }

  const std::vector<std::string>& Titles() const { return services.windowTitle.titles; }
  bool InDemo(const char* name) const { return fs::exists(current / "demo" / name); }

  fs::path current;
};

TEST_F(DemoPackageTest, StartsTheArchiverInTheDemoFolderWithThePasswordInItsEnvironmentOnly) {
  ScopedVariable unset(DemoPackageSettings::kPasswordVariable, nullptr);
  BuildDemo();
  ASSERT_EQ(services.processLauncher.launches.size(), 1u);
  const Orka::Platform::LaunchRequest& launch = services.processLauncher.launches[0];
  EXPECT_EQ(launch.program, (current / "rar").string());
  EXPECT_THAT(launch.args, ElementsAre("a", "-r", "-m5", "moonpulse.bin", "*.*"));
  EXPECT_EQ(launch.workDir, (current / "demo").string());
  EXPECT_THAT(launch.environment, ElementsAre("RAR=-hpquillforge"));
  EXPECT_EQ(launch.outputFile, (current / "moonpulse.log").string());
  EXPECT_TRUE(launch.nullInput);

  EXPECT_FALSE(InDemo("moonpulse.bin"));
  EXPECT_FALSE(InDemo("demo.zip"));
  EXPECT_TRUE(InDemo("demo.dem")) << "only the two old archives go";
  EXPECT_TRUE(InDemo("Moon Pulse.mp3"));
  EXPECT_THAT(Titles(), ElementsAre(kBuilding, "Demo built!"));
  EXPECT_FALSE(app->filePanel->visible);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(DemoPackageTest, ThePasswordComesFromTheEnvironmentWhenSetAndIsNeverShown) {
  ScopedVariable password(DemoPackageSettings::kPasswordVariable, "s3cr3t-Pw");
  services.processLauncher.exitCode = 9;
  BuildDemo();
  ASSERT_EQ(services.processLauncher.launches.size(), 1u);
  const Orka::Platform::LaunchRequest& launch = services.processLauncher.launches[0];
  EXPECT_THAT(launch.environment, ElementsAre("RAR=-hps3cr3t-Pw"));
  for (const std::string& arg : launch.args) EXPECT_THAT(arg, Not(HasSubstr("s3cr3t")));
  EXPECT_THAT(Titles(), ElementsAre(kBuilding, "Demo build failed (exit 9)"));
  for (const std::string& title : Titles()) EXPECT_THAT(title, Not(HasSubstr("s3cr3t")));
  EXPECT_THAT(services.debugOutput.DebugText(), Not(HasSubstr("s3cr3t")));
  EXPECT_THAT(services.debugOutput.PrintedText(), Not(HasSubstr("s3cr3t")));
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(DemoPackageTest, FailuresShowInTheTitle) {
  struct Case {
    const char* title;
    const char* password;  // MOSA_ARCHIVE_PASSWORD, or null for the default
    std::string startError;
    int exitCode;
    bool removeFolder;
    std::string expected;  // the final title
    bool launched;
  };
  const std::string rar = (current / "rar").string();
  const Case cases[] = {
      {"a start that failed", nullptr, "No such file or directory", 0, false,
       "Demo build failed: cannot start " + rar + " (No such file or directory)", true},
      {"a non-zero exit", nullptr, "", 255, false, "Demo build failed (exit 255)", true},
      {"no demo folder", nullptr, "", 0, true,
       "Demo build failed: no folder " + (current / "demo").string(), false},
      // The archiver would ask for an empty password on a console nobody
      // sees, and cuts its variable at blanks.
      {"an empty password", "", "", 0, false,
       "Demo build failed: the archive password is empty", false},
      {"a password with a blank", "two words", "", 0, false,
       "Demo build failed: the archive password must not contain blanks", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ScopedVariable password(DemoPackageSettings::kPasswordVariable, c.password);
    services.processLauncher.launches.clear();
    services.processLauncher.startError = c.startError;
    services.processLauncher.exitCode = c.exitCode;
    services.windowTitle.titles.clear();
    if (c.removeFolder) fs::remove_all("demo");
    BuildDemo();
    EXPECT_THAT(Titles(), ElementsAre(kBuilding, c.expected));
    EXPECT_EQ(services.processLauncher.launches.size(), c.launched ? 1u : 0u);
    EXPECT_THAT(Messages(), IsEmpty());
  }
}

TEST_F(DemoPackageTest, AStandInArchiverGetsItsArgumentsLiterallyAndItsOutputGoesToTheLog) {
  ScopedVariable password(DemoPackageSettings::kPasswordVariable, "quill-forge");
  Orka::Platform::SetProcessLauncher(nullptr);  // the real one
  WriteStandIn(0);
  BuildDemo();
  EXPECT_THAT(Titles(), ElementsAre(kBuilding, "Demo built!"));
  // No shell expanded the wildcard: the archiver gets it as typed.
  EXPECT_EQ(FileText("args.txt"), "[a]\n[-r]\n[-m5]\n[moonpulse.bin]\n[*.*]\n");
  EXPECT_EQ(FileText("pwd.txt"), (fs::canonical(current) / "demo").string() + "\n");
  EXPECT_EQ(FileText("rar.txt"), "-hpquill-forge");
  EXPECT_THAT(FileText("cmdline.txt"), Not(HasSubstr("quill"))) << "every user can read this";
  EXPECT_THAT(FileText("cmdline.txt"), HasSubstr("a -r -m5 moonpulse.bin *.*"));
  EXPECT_EQ(FileText("listing.txt"), "Moon Pulse.mp3\ndemo.dem\n")
      << "the old archives are gone before the archiver starts, and the log is not packed";
  EXPECT_EQ(FileText("input.txt"), "no input\n");
  EXPECT_EQ(FileText("moonpulse.log"), "packing demo.dem\na warning\n");
  EXPECT_THAT(services.debugOutput.DebugText(), Not(HasSubstr("quill")));

  // A second build starts from scratch again, and its log replaces the old.
  std::ofstream("demo/moonpulse.bin") << "the first archive";
  BuildDemo();
  EXPECT_FALSE(InDemo("moonpulse.bin")) << "the stand-in makes none";
  EXPECT_EQ(FileText("moonpulse.log"), "packing demo.dem\na warning\n");
}

TEST_F(DemoPackageTest, AMissingOrFailingArchiverShowsInTheTitle) {
  Orka::Platform::SetProcessLauncher(nullptr);
  BuildDemo();
  EXPECT_THAT(Titles(), ElementsAre(kBuilding, "Demo build failed: cannot start " +
                                                   (current / "rar").string() +
                                                   " (No such file or directory)"));
  EXPECT_FALSE(InDemo("moonpulse.bin"));

  services.windowTitle.titles.clear();
  WriteStandIn(3);
  BuildDemo();
  EXPECT_THAT(Titles(), ElementsAre(kBuilding, "Demo build failed (exit 3)"));
  EXPECT_EQ(FileText("moonpulse.log"), "packing demo.dem\na warning\n");

  // A folder named like the archiver cannot be started either.
  services.windowTitle.titles.clear();
  fs::remove("rar");
  fs::create_directory("rar");
  BuildDemo();
  ASSERT_EQ(Titles().size(), 2u);
  EXPECT_THAT(Titles()[1], HasSubstr("Demo build failed: cannot start"));
}

}  // namespace
}  // namespace Mosa::Testing
