// Music file decoding: every format opens to 44100 Hz stereo with its exact
// length, seeking is sample-exact, and other rates and channel counts are
// converted the same way whether decoded straight through or after a seek.
#include "platform/audio/audio_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_wav_writer.h"
#include "platform/services/recording_services.h"
#include "tests/support/refused_files.h"
#include "tests/support/test_music.h"

namespace Orka::Platform {
namespace {

using Mosa::Testing::EncodeMp3;
using Mosa::Testing::HaveProgram;
using Mosa::Testing::MakeSynth;
using Mosa::Testing::TempFolder;

// Two different sweeps on the two sides: no stretch of it repeats, so a
// seek that lands a few samples off cannot pass.
const std::vector<std::string> kSweep = {"sine", "200-4000", "sine", "300-5000"};
constexpr uint64_t kSweepFrames = 2 * 44100;

class DecoderFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveProgram("sox")) return;
    folder_ = new TempFolder();
    const TempFolder& f = *folder_;
    made_ = MakeSynth(f.File("sweep.wav"), 2.0, kSweep, 44100, 2, true) &&
            MakeSynth(f.File("sweep.flac"), 2.0, kSweep) &&
            MakeSynth(f.File("sweep.ogg"), 2.0, kSweep) &&
            MakeSynth(f.File("mono22k.wav"), 1.0, {"sine", "100-3000"}, 22050, 1, true) &&
            MakeSynth(f.File("rate48k.flac"), 1.0, kSweep, 48000, 2);
    haveMp3_ = made_ && HaveProgram("lame") && EncodeMp3(f.File("sweep.wav"), f.File("sweep.mp3"));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    if (!made_) GTEST_SKIP() << "sox is missing or could not make the test music";
  }

  static std::string File(const std::string& name) { return folder_->File(name); }

  static std::vector<float> DecodeAll(AudioDecoder& decoder) {
    std::vector<float> all(decoder.Length() * 2 + 2000);
    uint64_t frames = 0;
    while (uint32_t got = decoder.Read(&all[frames * 2], 1000)) {
      frames += got;
      if ((frames + 1000) * 2 > all.size()) break;
    }
    all.resize(frames * 2);
    return all;
  }

  static TempFolder* folder_;
  static bool made_, haveMp3_;
};

TempFolder* DecoderFiles::folder_ = nullptr;
bool DecoderFiles::made_ = false;
bool DecoderFiles::haveMp3_ = false;

struct FormatCase {
  const char* file;
  uint64_t lengthTolerance;  // frames
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.file; }

class DecoderFormats : public DecoderFiles, public ::testing::WithParamInterface<FormatCase> {
 protected:
  void SetUp() override {
    DecoderFiles::SetUp();
    if (IsSkipped()) return;
    if (std::string(GetParam().file) == "sweep.mp3" && !haveMp3_) GTEST_SKIP() << "no lame";
  }
};

// The mp3 is gapless: encoder delay and padding are removed, so its length
// is that of the source within one mp3 frame.
INSTANTIATE_TEST_SUITE_P(Audio, DecoderFormats,
                         ::testing::Values(FormatCase{"sweep.wav", 0}, FormatCase{"sweep.flac", 0},
                                           FormatCase{"sweep.ogg", 0},
                                           FormatCase{"sweep.mp3", 1152}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(name.find('.') + 1);
                         });

TEST_P(DecoderFormats, OpensWithExactLength) {
  auto decoder = OpenAudioDecoder(File(GetParam().file));
  ASSERT_TRUE(decoder);
  EXPECT_NEAR(static_cast<double>(decoder->Length()), static_cast<double>(kSweepFrames),
              static_cast<double>(GetParam().lengthTolerance));
  std::vector<float> all = DecodeAll(*decoder);
  EXPECT_EQ(all.size(), decoder->Length() * 2) << "decoding yields the announced length";
}

TEST_P(DecoderFormats, SeekIsSampleExact) {
  auto straight = OpenAudioDecoder(File(GetParam().file));
  ASSERT_TRUE(straight);
  std::vector<float> all = DecodeAll(*straight);
  const uint64_t length = all.size() / 2;

  auto decoder = OpenAudioDecoder(File(GetParam().file));
  ASSERT_TRUE(decoder);
  // Forward and backward jumps, odd positions, mid-frame positions of every
  // codec, and the very end.
  for (uint64_t p : {uint64_t{33333}, uint64_t{1}, uint64_t{44100 + 17}, uint64_t{5000},
                     length - 300, uint64_t{0}}) {
    ASSERT_TRUE(decoder->Seek(p)) << p;
    EXPECT_EQ(decoder->Position(), p);
    std::vector<float> got(600);
    uint32_t frames = decoder->Read(got.data(), 300);
    ASSERT_EQ(frames, std::min<uint64_t>(300, length - p)) << p;
    for (uint32_t i = 0; i < frames * 2; ++i)
      ASSERT_EQ(got[i], all[p * 2 + i]) << "position " << p << " sample " << i;
  }
  EXPECT_TRUE(decoder->Seek(length)) << "the end itself is a position";
  float frame[2];
  EXPECT_EQ(decoder->Read(frame, 1), 0u);
  EXPECT_FALSE(decoder->Seek(length + 1));
}

TEST_F(DecoderFiles, MonoIsPlayedOnBothSidesAndOtherRatesAreResampled) {
  auto decoder = OpenAudioDecoder(File("mono22k.wav"));
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->Length(), 44100u);
  std::vector<float> all = DecodeAll(*decoder);
  ASSERT_EQ(all.size(), 2u * 44100);
  float energy = 0;
  for (size_t i = 0; i < all.size(); i += 2) {
    ASSERT_EQ(all[i], all[i + 1]);
    energy += all[i] * all[i];
  }
  EXPECT_GT(energy, 1000.0f) << "not silence";

  auto rate48 = OpenAudioDecoder(File("rate48k.flac"));
  ASSERT_TRUE(rate48);
  EXPECT_EQ(rate48->Length(), 44100u);
}

TEST_F(DecoderFiles, ResampledSeekEqualsStraightDecode) {
  for (const char* name : {"mono22k.wav", "rate48k.flac"}) {
    auto straight = OpenAudioDecoder(File(name));
    ASSERT_TRUE(straight);
    std::vector<float> all = DecodeAll(*straight);
    auto decoder = OpenAudioDecoder(File(name));
    for (uint64_t p : {uint64_t{12345}, uint64_t{3}, uint64_t{40000}, uint64_t{4097}}) {
      ASSERT_TRUE(decoder->Seek(p));
      std::vector<float> got(2 * 3000);
      uint32_t frames = decoder->Read(got.data(), 3000);
      ASSERT_EQ(frames, std::min<uint64_t>(3000, 44100 - p));
      for (uint32_t i = 0; i < frames * 2; ++i)
        ASSERT_EQ(got[i], all[p * 2 + i]) << name << " position " << p << " sample " << i;
    }
  }
}

// Copies a file with an ID3v2 tag of some padding in front, as taggers
// write them before mp3, FLAC and WAV files alike.
bool CopyWithId3Tag(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  // Version 3, no flags, a syncsafe body size of 300 (2 * 128 + 44).
  const char header[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 44};
  out.write(header, sizeof header);
  out << std::string(300, '\0') << in.rdbuf();
  return in && out.good();
}

TEST_F(DecoderFiles, TaggedFilesOpenAsWhatFollowsTheTag) {
  for (const char* name : {"sweep.flac", "sweep.wav", "sweep.mp3"}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "sweep.mp3" && !haveMp3_) continue;
    const std::string tagged = File(std::string("tagged_") + name);
    ASSERT_TRUE(CopyWithId3Tag(File(name), tagged));
    auto plain = OpenAudioDecoder(File(name));
    auto decoder = OpenAudioDecoder(tagged);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->Length(), plain->Length());
    EXPECT_EQ(DecodeAll(*decoder), DecodeAll(*plain));
  }
}

TEST_F(DecoderFiles, FilesNoDecoderOpensGiveNothing) {
  const std::string text = File("notes.mp3");
  std::ofstream(text) << "not music at all, just some text\n";
  const std::string empty = File("empty.wav");
  std::ofstream{empty};
  const std::string fakeOgg = File("fake.ogg");
  std::ofstream(fakeOgg) << "OggS but nothing after";
  const std::string truncated = File("truncated.wav");
  std::ofstream(truncated) << "RIFF\x24\x00\x00\x00WAVEfmt ";
  ScopedRecordingServices services;
  const std::string undecodable = " cannot be decoded\n";
  const std::pair<std::string, std::string> cases[] = {
      {File("missing.wav"), " cannot be opened: No such file or directory\n"},
      {text, undecodable},
      {empty, undecodable},
      {fakeOgg, undecodable},
      {truncated, undecodable},
      {folder_->Path(), " is not a regular file (a folder); not read\n"},
  };
  // Each one is named on the debug output, with the reason.
  for (const auto& [path, reason] : cases) {
    services.debugOutput.debug.clear();
    EXPECT_FALSE(OpenAudioDecoder(path)) << path;
    EXPECT_EQ(services.debugOutput.debug,
              std::vector<std::string>{"ERROR: music file " + path + reason});
  }
}

// A FIFO (holding a whole WAV file), a device and a file larger than music
// can be are refused before any decoder sees them, with the reason on the
// debug output; the extension picks no decoder for them either.
TEST(MusicFileRefusal, NoRegularMusicFileIsRefusedWithTheReason) {
  ScopedRecordingServices services;
  TempFolder folder;
  const std::vector<float> silence(2 * 1000, 0.0f);
  ASSERT_TRUE(WriteWavFile(folder.File("short.wav"), silence.data(), 1000, WavSampleFormat::kPcm16));
  std::ostringstream wav;
  wav << std::ifstream(folder.File("short.wav"), std::ios::binary).rdbuf();
  for (const char* extension : {".wav", ".mp3", ".ogg"}) {
    Mosa::Testing::RefusedFiles refused(folder.Path(), extension, wav.str(), kMusicFile,
                                        "/dev/zero");
    ASSERT_TRUE(refused.Ready());
    for (const Mosa::Testing::RefusedFile& c : refused.Cases()) {
      SCOPED_TRACE(c.path);
      services.debugOutput.debug.clear();
      EXPECT_FALSE(OpenAudioDecoder(c.path));
      EXPECT_EQ(services.debugOutput.debug, std::vector<std::string>{c.line});
    }
  }
  EXPECT_TRUE(OpenAudioDecoder(folder.File("short.wav")));
}

}  // namespace
}  // namespace Orka::Platform
