// Temporary folders and the sox / lame runs of the test music.
#include "tests/support/test_music.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace Mosa::Testing {

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    if (::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mosa-test-XXXXXX").string();
  if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool MakeSynth(const std::string& file, double seconds, const std::vector<std::string>& synth,
               int rate, int channels, bool bits16) {
  // Rate and channels go with the null input, so that synth runs at the
  // file's rate and nothing resamples (resampling takes 3 dB of headroom).
  std::vector<std::string> argv = {"sox", "-r", std::to_string(rate), "-c",
                                   std::to_string(channels), "-n"};
  bool wav = file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0;
  if (wav && !bits16) argv.insert(argv.end(), {"-e", "floating-point", "-b", "32"});
  if (wav && bits16) argv.insert(argv.end(), {"-b", "16"});
  argv.push_back(file);
  argv.push_back("synth");
  argv.push_back(std::to_string(seconds));
  argv.insert(argv.end(), synth.begin(), synth.end());
  return RunProgram(argv);
}

bool EncodeMp3(const std::string& wav, const std::string& mp3) {
  return RunProgram({"lame", "--quiet", "-b", "192", wav, mp3});
}

}  // namespace Mosa::Testing
