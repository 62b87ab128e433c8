// Test music made at run time: a temporary folder, and sox / lame run with
// fixed arguments (posix_spawnp, no shell) to synthesise and encode sounds.
// Tests skip themselves when a tool is missing.
#pragma once

#include <string>
#include <vector>

namespace Mosa::Testing {

// True when the program is found on PATH.
bool HaveProgram(const std::string& name);
// Runs argv[0] from PATH with the given arguments, output silenced; true
// when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv);

// A fresh folder under the system's temporary folder, removed with its
// contents by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// sox: `sox -r RATE -c CHANNELS -n [format options] FILE synth SECONDS SYNTH...`,
// e.g. MakeSynth(file, 2.0, {"sine", "440"}). The encoding follows the
// extension; wav files are 32-bit float unless bits16 is set.
bool MakeSynth(const std::string& file, double seconds, const std::vector<std::string>& synth,
               int rate = 44100, int channels = 2, bool bits16 = false);
// lame: a gapless mp3 (with the encoder's delay and padding written down)
// from a wav file.
bool EncodeMp3(const std::string& wav, const std::string& mp3);

}  // namespace Mosa::Testing
