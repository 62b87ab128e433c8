// The sox / lame runs of the test music.
#include "tests/support/test_music.h"

namespace Mosa::Testing {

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
