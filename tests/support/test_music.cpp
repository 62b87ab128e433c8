// The sox / lame runs of the test music, and decoding it back.
#include "tests/support/test_music.h"

#include <algorithm>

#include "platform/audio/audio_decoder.h"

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

std::vector<float> DecodeMusic(const std::string& path) {
  auto decoder = Orka::Platform::OpenAudioDecoder(path);
  if (!decoder) return {};
  const uint64_t length = decoder->Length();
  std::vector<float> stereo(length * 2);
  uint64_t done = 0;
  while (done < length) {
    const uint32_t got = decoder->Read(&stereo[done * 2],
                                       static_cast<uint32_t>(std::min<uint64_t>(4096, length - done)));
    if (got == 0) break;
    done += got;
  }
  stereo.resize(done * 2);
  return stereo;
}

}  // namespace Mosa::Testing
