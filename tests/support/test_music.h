// Test music made at run time: sox / lame run with fixed arguments (no
// shell) to synthesise and encode sounds, and whole files decoded back for
// comparison. Tests skip themselves when a tool is missing.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace Mosa::Testing {

// sox: `sox -r RATE -c CHANNELS -n [format options] FILE synth SECONDS SYNTH...`,
// e.g. MakeSynth(file, 2.0, {"sine", "440"}). The encoding follows the
// extension; wav files are 32-bit float unless bits16 is set.
bool MakeSynth(const std::string& file, double seconds, const std::vector<std::string>& synth,
               int rate = 44100, int channels = 2, bool bits16 = false);
// lame: a gapless mp3 (with the encoder's delay and padding written down)
// from a wav file.
bool EncodeMp3(const std::string& wav, const std::string& mp3);
// The whole file as the audio layer decodes it: 44100 Hz interleaved stereo.
// Empty when no decoder opens it.
std::vector<float> DecodeMusic(const std::string& path);

}  // namespace Mosa::Testing
