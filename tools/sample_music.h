// The sample demo's music, synthesised in code: 16 bars of 4/4 at 125 beats
// per minute (30.72 s) in A minor, a kick on every beat, a bass line from
// the fifth bar, a pad of the chords Am F C G, sixteenth hi-hats from the
// ninth bar. Every voice is gated to the first part of its beat and the
// rest of the beat is exact silence: the music effect's beat value rises
// while sound plays and decays in silence, so "v1" pulses with the beat.
// The piece is encoded as a gapless mp3 by the lame encoder.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_wav_writer.h"
#include "platform/services.h"

namespace Mosa::Sample {

struct MusicLayout {
  static constexpr int kRate = 44100;
  static constexpr int kBeatsPerBar = 4;
  static constexpr int kBars = 16;
  static constexpr double kBeatSeconds = 60.0 / 125.0;  // 0.48 s
  // Sound plays in the first kGateSeconds of every beat, then silence.
  static constexpr double kGateSeconds = 0.26;
  static constexpr double kReleaseSeconds = 0.012;

  static constexpr int Beats() { return kBeatsPerBar * kBars; }
  static constexpr double Seconds() { return Beats() * kBeatSeconds; }
  static int64_t BeatFrames() { return std::llround(kBeatSeconds * kRate); }
  static int64_t Frames() { return BeatFrames() * Beats(); }
};

namespace MusicDetail {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A band-limited sawtooth of a few harmonics: warm, and nothing near the
// top of the spectrum.
inline double Saw(double phase) {
  double sum = 0;
  for (int k = 1; k <= 8; ++k) sum += std::sin(phase * k) / k;
  return sum * 0.55;
}

// White noise from a small generator of our own; the same on every run.
inline double Noise(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

// The gate of every beat: 1 while sound plays, a short cosine release to
// exactly 0, and 0 for the rest of the beat.
inline double Gate(double tInBeat) {
  const double end = MusicLayout::kGateSeconds;
  const double releaseStart = end - MusicLayout::kReleaseSeconds;
  if (tInBeat >= end) return 0.0;
  if (tInBeat <= releaseStart) return 1.0;
  return 0.5 + 0.5 * std::cos(std::numbers::pi * (tInBeat - releaseStart) /
                               MusicLayout::kReleaseSeconds);
}

struct Chord {
  double bass;      // Hz
  double notes[3];  // Hz
};

// Am, F, C, G: one chord per bar.
inline const Chord& ChordOfBar(int bar) {
  static const Chord kChords[4] = {
      {110.00, {220.00, 261.63, 329.63}},
      {87.31, {174.61, 220.00, 261.63}},
      {130.81, {261.63, 329.63, 392.00}},
      {98.00, {196.00, 246.94, 293.66}},
  };
  return kChords[bar % 4];
}

}  // namespace MusicDetail

// The whole piece as interleaved stereo floats (left, right), MusicLayout's
// length, peaks below full scale.
inline std::vector<float> SynthesiseMusic() {
  using namespace MusicDetail;
  using L = MusicLayout;
  const int64_t beatFrames = L::BeatFrames();
  std::vector<float> stereo(static_cast<size_t>(L::Frames()) * 2, 0.0f);
  uint32_t noiseState = 12345;
  double previousNoise = 0;

  for (int beat = 0; beat < L::Beats(); ++beat) {
    const int bar = beat / L::kBeatsPerBar;
    const Chord& chord = ChordOfBar(bar);
    const bool withBass = bar >= 4;
    const bool withHats = bar >= 8;
    // The last bar dies away.
    const double barLevel = bar == L::kBars - 1 ? 1.0 - 0.22 * (beat % L::kBeatsPerBar) : 1.0;
    const double bassNote = chord.bass * ((beat % 2) ? 2.0 : 1.0);
    double kickPhase = 0;
    for (int64_t i = 0; i < beatFrames; ++i) {
      const double t = static_cast<double>(i) / L::kRate;
      const double gate = Gate(t);
      if (gate == 0.0) break;  // the rest of the beat stays exact silence
      const double absolute = (beat * beatFrames + i) / static_cast<double>(L::kRate);

      // Kick: a falling sine with a click at the front.
      const double kickFrequency = 45.0 + 95.0 * std::exp(-t * 32.0);
      kickPhase += kTwoPi * kickFrequency / L::kRate;
      const double kick = std::sin(kickPhase) * std::exp(-t * 7.0) * 0.85;

      double bass = 0;
      if (withBass) bass = Saw(kTwoPi * bassNote * t) * std::exp(-t * 5.0) * 0.32;

      double padLeft = 0, padRight = 0;
      for (double note : chord.notes) {
        padLeft += Saw(kTwoPi * note * 0.997 * absolute);
        padRight += Saw(kTwoPi * note * 1.003 * absolute);
      }
      const double padLevel = (bar < 4 ? 0.07 : 0.09) * (1.0 - std::exp(-t * 60.0));
      padLeft *= padLevel;
      padRight *= padLevel;

      double hat = 0;
      const double noise = Noise(noiseState);
      if (withHats) {
        // Two sixteenths per beat inside the gate, the second softer.
        const double since = t < 0.12 ? t : t - 0.12;
        const double level = t < 0.12 ? 0.10 : 0.06;
        hat = (noise - previousNoise) * std::exp(-since * 70.0) * level;
      }
      previousNoise = noise;

      const double left = std::tanh((kick + bass + padLeft + hat) * barLevel * gate);
      const double right = std::tanh((kick + bass + padRight + hat) * barLevel * gate);
      const size_t frame = static_cast<size_t>(beat * beatFrames + i);
      stereo[frame * 2] = static_cast<float>(left * 0.9);
      stereo[frame * 2 + 1] = static_cast<float>(right * 0.9);
    }
  }
  return stereo;
}

// Synthesises the piece and encodes it into mp3Path with lame (started
// directly, with fixed arguments). The intermediate WAV file next to it is
// removed. False, with the reason in *error, when a step fails.
inline bool MakeMusicFile(const std::string& mp3Path, std::string* error) {
  const std::vector<float> stereo = SynthesiseMusic();
  const std::string wavPath = mp3Path + ".wav";
  if (!Orka::Platform::WriteWavFile(wavPath, stereo.data(), stereo.size() / 2,
                                    Orka::Platform::WavSampleFormat::kPcm16)) {
    *error = "cannot write " + wavPath;
    return false;
  }
  const int code = Orka::Platform::GetProcessLauncher().RunAndWait(
      "lame", {"--quiet", "-b", "192", wavPath, mp3Path}, "");
  std::error_code ignored;
  std::filesystem::remove(wavPath, ignored);
  if (code != 0) {
    *error = code < 0 ? "cannot run lame (is it installed? scripts/install-deps.sh installs it)"
                      : "lame failed with exit code " + std::to_string(code);
    return false;
  }
  return true;
}

}  // namespace Mosa::Sample
