// Child programs for end-to-end tests.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs programs as child processes for tests and collects their exit code and output. Start spawns
// the child with its output going to files in a scratch folder, so the output can be read while
// the child runs and no full pipe can block it. Running polls and reaps the child, and
// WaitForOutput, Wait and Kill are built on it, sharing the pid, the exit flag and the stored
// status. RunChild joins Start and Wait for a single run, while XvfbDisplay keeps its child alive
// until it is destroyed.
extern char** environ;

namespace Mosa::Testing {

namespace {

// Yields an empty string when the file cannot be opened, so callers can't tell a missing file from
// an empty one.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MakeTempFolder(const char* prefix) {
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The result
  // points into that buffer and is copied into the returned string. On failure the result is
  // empty.
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (char* made = ::mkdtemp(pattern.data())) return made;
  return {};
}

// The current environment with the options' changes applied.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> env;
  // Compares whole names up to the '=': an added "PATH=/x" drops the inherited "PATH=/bin" but
  // leaves "PATHEXT=1". Dropping the old entry avoids two values for one name.
  auto overridden = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    for (const auto& unset : options.unsetEnv)
      if (unset == name) return true;
    for (const auto& added : options.env)
      if (added.substr(0, added.find('=')) == name) return true;
    return false;
  };
  for (char** entry = environ; entry && *entry; ++entry)
    if (!overridden(*entry)) env.emplace_back(*entry);
  // Added after the filter, so a name listed in both env and unsetEnv ends up set.
  env.insert(env.end(), options.env.begin(), options.env.end());
  return env;
}

// The pointers refer into the given strings, which must outlive them and stay unchanged. The
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool HaveProgram(const std::string& name) {
  // A name with a slash is a path and is tested as it stands, without a search through PATH.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string MosaProgram() { return std::string(MOSA_BINARY_DIR) + "/mosa"; }

ChildProcess::~ChildProcess() {
  // The child must be gone before its folder is removed, or it could still be writing there.
  Kill();
  if (!scratch_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (argv.empty() || pid_ > 0) return false;
  timeoutSeconds_ = options.timeoutSeconds;
  scratch_ = MakeTempFolder("mosa-child-");
  outPath_ = scratch_ + "/out.txt";
  errPath_ = scratch_ + "/err.txt";
  const char* outTarget = options.capture ? outPath_.c_str() : "/dev/null";
  const char* errTarget = options.capture ? errPath_.c_str() : "/dev/null";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outTarget,
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errTarget,
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!options.workDir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());

  // posix_spawn cannot set a resource limit in the child: prlimit sets the
  // soft one ("N:" leaves the hard one, so that a test can raise the limit
  // again while the program runs) and then execs the program, which so
  // keeps the pid that is returned here.
  std::vector<std::string> args;
  if (options.fileSizeLimit > 0)
    args = {"prlimit", "--fsize=" + std::to_string(options.fileSizeLimit) + ":", "--"};
  args.insert(args.end(), argv.begin(), argv.end());
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(env);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  pid_ = pid;
  exited_ = false;
  return true;
}

std::string ChildProcess::OutSoFar() const { return outPath_.empty() ? "" : ReadWhole(outPath_); }

std::string ChildProcess::ErrSoFar() const { return errPath_.empty() ? "" : ReadWhole(errPath_); }

// Searches standard output only, about every 10 ms, and gives up when the child ends or the time
// is over. With 0 seconds it returns false without looking.
bool ChildProcess::WaitForOutput(const std::string& text, double seconds) {
  const auto limit =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
  while (std::chrono::steady_clock::now() < limit) {
    if (OutSoFar().find(text) != std::string::npos) return true;
    if (!Running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool ChildProcess::Running() {
  // Once reaped, the pid may belong to another process, so waitpid must not be called on it again.
  if (pid_ <= 0 || exited_) return false;
  // WNOHANG returns 0 while the child still runs. On exit, status_ keeps the result for Wait to
  // decode.
  const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
  if (done == pid_) exited_ = true;
  return !exited_;
}

ChildOutcome ChildProcess::Wait() {
  ChildOutcome outcome;
  if (pid_ <= 0) return outcome;
  outcome.started = true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds_ * 1000));
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.timedOut = true;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      exited_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child that timed out or was ended by a signal has no exit code, so the outcome keeps its
  // default.
  if (WIFEXITED(status_) && !outcome.timedOut) outcome.exitCode = WEXITSTATUS(status_);
  outcome.out = ReadWhole(outPath_);
  outcome.err = ReadWhole(errPath_);
  // Makes a later Kill, such as the destructor's, do nothing.
  pid_ = -1;
  return outcome;
}

void ChildProcess::Kill() {
  if (pid_ > 0 && Running()) {
    ::kill(pid_, SIGTERM);
    // Gives the child about one second (100 polls of 10 ms) to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 100 && Running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      exited_ = true;
    }
  }
}

ChildOutcome RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildProcess child;
  if (!child.Start(argv, options)) return {};
  return child.Wait();
}

int CountOccurrences(const std::string& text, const std::string& what) {
  if (what.empty()) return 0;
  int count = 0;
  // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

bool RunProgram(const std::vector<std::string>& argv) {
  ChildOptions options;
  options.capture = false;
  const ChildOutcome outcome = RunChild(argv, options);
  return outcome.exitCode == 0;
}

TempFolder::TempFolder() : path_(MakeTempFolder("mosa-test-")) {}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

XvfbDisplay::XvfbDisplay() {
  if (!HaveProgram("Xvfb")) return;
  // The server picks a free display number itself (taking its lock file,
  // so suites starting servers at the same time never share one) and
  // writes it to its standard output once it accepts connections.
  ChildOptions options;
  options.timeoutSeconds = 3600;
  if (!server_.Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                      "tcp"},
                     options))
    return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline && server_.Running()) {
    const std::string out = server_.OutSoFar();
    // The file may be read in the middle of a write, so the number counts as complete only once
    // its newline is there: "99\n" gives ":99".
    const size_t end = out.find('\n');
    if (end != std::string::npos) {
      const std::string number = out.substr(0, end);
      if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
        display_ = ":" + number;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Without a usable number display_ stays empty, and the server is stopped now rather than at
  // destruction.
  if (display_.empty()) server_.Kill();
}

XvfbDisplay::~XvfbDisplay() { server_.Kill(); }

}  // namespace Mosa::Testing
