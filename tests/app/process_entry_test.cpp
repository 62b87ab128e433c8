// The program's entry as a user meets it: option errors, --help and a
// missing work folder, by running the built executable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each test runs the built program as a child process through the fixture's Run, then checks its
// exit code and the two captured streams. SetUp finds the executable and makes a scratch folder;
// Run sends the child's output to files there, waits for the child and reads them back; TearDown
// deletes the folder. environ, which POSIX leaves to the program to declare, gives the child the
// same environment as the test.
extern char** environ;

namespace {

struct Outcome {
  // Stays -1 when the spawn fails or a signal ends the child; a normal exit gives 0 to 255, so the
  // two cannot be confused.
  int exitCode = -1;
  std::string out, err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProcessEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::filesystem::path(MOSA_BINARY_DIR) / "mosa";
    // The skip returns from SetUp, so no folder is made and the test body does not run; TearDown
    // still runs, with scratch_ empty.
    if (!std::filesystem::exists(program_)) GTEST_SKIP() << "no " << program_ << " built";
    scratch_ = std::filesystem::temp_directory_path() /
               ("mosa_entry_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(scratch_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }

  // Runs the program directly (no shell) with the arguments; its standard
  // output and error go to files that are read back.
  Outcome Run(const std::vector<std::string>& args) {
    const std::string outPath = (scratch_ / "out.txt").string();
    const std::string errPath = (scratch_ / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> argv{program_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers refer to the strings inside argv, so argv must not change from here until the
    // spawn; the null ends the list.
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    Outcome outcome;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program_.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return outcome;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      outcome.exitCode = WEXITSTATUS(status);
    }
    // Read only after waitpid has returned, when the child has written all it will.
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
  }

  std::filesystem::path program_;
  std::filesystem::path scratch_;
};

TEST_F(ProcessEntryTest, HelpListsTheOptions) {
  const Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.out.find("--render FOLDER"), std::string::npos) << outcome.out;
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

TEST_F(ProcessEntryTest, OptionErrorsShowTheUsageAndExitWith2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"}, {"--size", "big"}, {"--render", "out"}};
  for (const auto& args : cases) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << args[0];
    EXPECT_NE(outcome.err.find("Usage:"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
}

TEST_F(ProcessEntryTest, AMissingWorkFolderIsAnError) {
  // SetUp creates scratch_ but not this subfolder, so the path is certain to be missing.
  const Outcome outcome = Run({"--dir", (scratch_ / "absent").string()});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.err.find("absent"), std::string::npos) << outcome.err;
}

}  // namespace
