// The program's entry as a user meets it: option errors, --help and a
// missing work folder, by running the built executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using Mosa::Testing::ChildOutcome;

class ProcessEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Mosa::Testing::MosaProgram()))
      GTEST_SKIP() << "no " << Mosa::Testing::MosaProgram() << " built";
  }

  ChildOutcome Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{Mosa::Testing::MosaProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Mosa::Testing::RunChild(argv);
  }

  Mosa::Testing::TempFolder scratch_;
};

TEST_F(ProcessEntryTest, HelpListsTheOptions) {
  const ChildOutcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.out.find("--render FOLDER"), std::string::npos) << outcome.out;
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

TEST_F(ProcessEntryTest, OptionErrorsShowTheUsageAndExitWith2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"}, {"--size", "big"}, {"--render", "out"}};
  for (const auto& args : cases) {
    const ChildOutcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << args[0];
    EXPECT_NE(outcome.err.find("Usage:"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
}

TEST_F(ProcessEntryTest, AMissingWorkFolderIsAnError) {
  const ChildOutcome outcome = Run({"--dir", scratch_.File("absent")});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.err.find("absent"), std::string::npos) << outcome.err;
}

}  // namespace
