// The sample demo tool: one run of make_sample for the suite, then the
// files it wrote read back with the program's own readers: every file is
// there and decodes, the scene files hold the named models and the camera,
// the document holds all fourteen effect classes and every name and
// reference in it leads somewhere, and the music's beat value pulses.
// Also the tool's command line (errors, --help, where it finds its
// shaders, what it says when it replaces files) and the gate of the
// synthesised music.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/builder_set.h"
#include "demo/curve.h"
#include "demo/demo_document.h"
#include "demo/mosa_modifier.h"
#include "effects/effect_bass.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "objects/scene_impl.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/image/image_file.h"
#include "platform/audio/offline_audio.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"
#include "tools/sample_music.h"

namespace Mosa::Testing {
namespace {

namespace Patterns = Orka::Patterns;
namespace Platform = Orka::Platform;
using Orka::Objects::CScene;
using Sample::MusicLayout;
using ::testing::HasSubstr;

// One typed set of a parametrizable object.
template <class T>
Patterns::CParametrizableAgregation<T>& TypedSet(Patterns::CParametrizable& object) {
  return object;
}

std::string MakeSampleProgram() { return std::string(MOSA_BINARY_DIR) + "/make_sample"; }
std::string ShaderSource() { return std::string(MOSA_SOURCE_DIR) + "/samples/BasicShaders.fx"; }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder make_sample wrote, made once for the whole suite (with the
// music when lame is installed).
class SampleFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    withMusic_ = HaveProgram("lame");
    std::vector<std::string> argv = {MakeSampleProgram()};
    if (!withMusic_) argv.push_back("--no-music");
    argv.push_back(folder_->Path());
    // From a folder of its own: the tool finds its shaders beside itself.
    TempFolder elsewhere;
    ChildOptions options;
    options.workDir = elsewhere.Path();
    outcome_ = new ChildOutcome(RunChild(argv, options));
  }
  static void TearDownTestSuite() {
    delete outcome_;
    delete folder_;
  }

  void SetUp() override {
    Platform::SetDebugOutput(&debug_);
    ASSERT_TRUE(outcome_->started) << "cannot start " << MakeSampleProgram();
    ASSERT_EQ(outcome_->exitCode, 0) << outcome_->err;
  }
  void TearDown() override { Platform::SetDebugOutput(nullptr); }

  static std::string File(const std::string& name) { return folder_->File(name); }

  Platform::RecordingDebugOutput debug_;  // the readers' trace

  static TempFolder* folder_;
  static ChildOutcome* outcome_;
  static bool withMusic_;
};

TempFolder* SampleFolder::folder_ = nullptr;
ChildOutcome* SampleFolder::outcome_ = nullptr;
bool SampleFolder::withMusic_ = false;

// [SECTION] files ---------------------------------------------------------------

TEST_F(SampleFolder, WritesEveryPictureAsAnImageFile) {
  const char* pictures[] = {"sky.png",   "rings.png", "checker.png", "noise.png",   "stripes.png",
                            "grid.png",  "black.png", "flash.png",   "Invierno.jpg"};
  for (const char* name : pictures) {
    Platform::Image image;
    EXPECT_TRUE(Platform::DecodeImageFile(File(name), &image)) << name;
    EXPECT_GE(image.width, 16u) << name;
    EXPECT_EQ(image.width, image.height) << name;
  }
}

TEST_F(SampleFolder, CopiesTheShadersAndWritesTheDocumentAndScenes) {
  EXPECT_EQ(ReadWholeFile(File("BasicShaders.fx")), ReadWholeFile(ShaderSource()));
  for (const char* name : {"demo.dem", "quartz.ksc", "box.ksc"})
    EXPECT_GT(std::filesystem::file_size(File(name)), 12u) << name;
}

TEST_F(SampleFolder, WritesGaplessMusicOfTheWholePieceAndNoLeftovers) {
  if (!withMusic_) GTEST_SKIP() << "lame is not installed";
  auto decoder = Platform::OpenAudioDecoder(File("Moon Pulse.mp3"));
  ASSERT_NE(decoder, nullptr);
  // Gapless: the encoder's delay and padding are not part of the piece.
  EXPECT_EQ(decoder->Length(), static_cast<uint64_t>(MusicLayout::Frames()));
  EXPECT_FALSE(std::filesystem::exists(File("Moon Pulse.mp3.wav")));
}

// [SECTION] scene files -------------------------------------------------------------

struct ModelCase {
  const char* file;
  const char* model;
  bool animated;
};

TEST_F(SampleFolder, ScenesHoldTheNamedModelsAsTriangleListsWithUnitNormals) {
  const ModelCase cases[] = {
      {"quartz.ksc", "quartz", true},        {"quartz.ksc", "sting", false},
      {"quartz.ksc", "Cylinder01", true},    {"box.ksc", "ChamferBox01", true},
      {"box.ksc", "box01", false},           {"box.ksc", "Plane01", false},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.model);
    CScene scene;
    ASSERT_TRUE(Orka::Objects::LoadScene(File(c.file), scene));
    const Orka::Objects::CModel* model = Orka::Objects::FindModel(scene, c.model);
    ASSERT_NE(model, nullptr);
    const auto& vertices = model->mesh.Value().vertices.Value();
    ASSERT_FALSE(vertices.empty());
    EXPECT_EQ(vertices.size() % 3, 0u);
    EXPECT_EQ(model->mesh.Value().faces.Value().size(), vertices.size() / 3);
    for (const auto& v : vertices) {
      ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-4f);
    }
    EXPECT_EQ(!model->animation.Value().empty(), c.animated);
  }
}

TEST_F(SampleFolder, QuartzSceneCarriesACameraOfSeveralSecondsForTheShapeEffect) {
  CScene scene;
  ASSERT_TRUE(Orka::Objects::LoadScene(File("quartz.ksc"), scene));
  const size_t frames = scene.cameraProjection.Value().size();
  EXPECT_GE(frames, 5u * Orka::Objects::kFramesPerSecond);
  EXPECT_EQ(scene.cameraView.Value().size(), frames);
  // The camera moves: the first and last views differ.
  EXPECT_FALSE(scene.cameraView.Value().front() == scene.cameraView.Value().back());
}

// [SECTION] the document ---------------------------------------------------------------

// Reads the sample's document with the real builders into a fresh demo,
// as the player's load does, with a silent audio system for the music
// effect's Init. Scene files are read from the sample folder.
class SampleDocument : public SampleFolder {
 protected:
  void SetUp() override {
    SampleFolder::SetUp();
    if (HasFatalFailure()) return;
    audio_ = std::make_unique<Platform::AudioMixer>(std::make_unique<Platform::NullAudioOutput>());
    Platform::SetAudio(audio_.get());
    CEffectBass::ResetSharedState();
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_->Path());
    std::ifstream in("demo.dem", std::ios::binary);
    readOk_ = ReadDemoDocument(in, demo_);
    for (auto& [name, curve] : GetCurveMap()) Patterns::RegisterObject(name, curve);
  }
  void TearDown() override {
    if (!previousFolder_.empty()) std::filesystem::current_path(previousFolder_);
    demo_.groups.clear();
    ResetDocumentObjects();
    ResetOperators();
    ResetCurves();
    Patterns::ClearObjects();
    Platform::SetAudio(nullptr);
    CEffectBass::ResetSharedState();
    SampleFolder::TearDown();
  }

  std::vector<IEffect*> AllEffects() const {
    std::vector<IEffect*> effects;
    for (const auto& group : demo_.groups)
      for (const EffectPtr& effect : group->effects) effects.push_back(effect.get());
    return effects;
  }

  Orka::App::CBuilderSet builders_;
  std::unique_ptr<Platform::AudioMixer> audio_;
  std::filesystem::path previousFolder_;
  CDemo demo_;
  bool readOk_ = false;
};

TEST_F(SampleDocument, ReadsBackWhole) {
  EXPECT_TRUE(readOk_);
  EXPECT_EQ(demo_.name, "Moon Pulse");
}

TEST_F(SampleDocument, MainIsAboutThirtySecondsAndUsesAllFourteenEffectClasses) {
  const CGroup* main = demo_.FindGroup("main");
  ASSERT_NE(main, nullptr);
  EXPECT_NEAR(main->length, MusicLayout::Seconds(), 1e-6);
  EXPECT_GE(main->length, 25.0);

  std::set<std::string> classes;
  for (const IEffect* effect : AllEffects()) classes.insert(effect->GetClassName());
  const std::set<std::string> expected = {
      "Mosa::CEffect3DShape",     "Mosa::CEffectBass",      "Mosa::CEffectCamera",
      "Mosa::CEffectClearScreen", "Mosa::CEffectDrawGroup", "Mosa::CEffectDrawMesh",
      "Mosa::CEffectDrawVisual",  "Mosa::CEffectFlicker",   "Mosa::CEffectFluidDynamics",
      "Mosa::CEffectFrozenBars",  "Mosa::CEffectMaze",      "Mosa::CEffectParallax",
      "Mosa::CEffectParticle",    "Mosa::CEffectShader"};
  EXPECT_EQ(classes, expected);
}

TEST_F(SampleDocument, ScenesReplayedFromMainCoverItsWholeLength) {
  const CGroup* main = demo_.FindGroup("main");
  ASSERT_NE(main, nullptr);
  std::vector<std::pair<double, double>> windows;
  for (const EffectPtr& effect : main->effects) {
    if (effect->GetClassName() != CDemo::kDrawGroupClass || effect->layer != 1) continue;
    const std::string groupId = TypedSet<std::string>(*effect).GetValue("group_id");
    EXPECT_NE(demo_.FindGroup(groupId), nullptr) << groupId;
    windows.emplace_back(effect->start, effect->end);
  }
  ASSERT_GE(windows.size(), 3u) << "several scenes";
  std::sort(windows.begin(), windows.end());
  double covered = 0.0;
  for (auto [start, end] : windows) {
    EXPECT_LE(start, covered + 0.01) << "a gap before " << start;
    covered = std::max(covered, end);
  }
  EXPECT_NEAR(covered, main->length, 0.01);
}

// Every parameter that names a group, mesh or texture names one the
// document holds ("null" is the effects' own name for no texture).
TEST_F(SampleDocument, EveryNamedGroupMeshAndTextureExists) {
  const std::set<std::string> meshParameters = {"mesh_id", "meshID", "meshID2"};
  const std::set<std::string> textureParameters = {"texture",  "textureID",  "textureA",
                                                   "textureB", "textureC",   "textureD",
                                                   "textureID1", "textureID2"};
  int named = 0;
  for (IEffect* effect : AllEffects()) {
    for (const auto& variable : TypedSet<std::string>(*effect).variables) {
      const std::string& parameter = variable.GetName();
      const std::string value = variable.GetValue();
      SCOPED_TRACE(effect->name + "." + parameter + " = " + value);
      if (parameter == "group_id") {
        EXPECT_NE(demo_.FindGroup(value), nullptr);
        ++named;
      } else if (meshParameters.count(parameter)) {
        EXPECT_NE(FindMesh(value), nullptr);
        ++named;
      } else if (textureParameters.count(parameter) && value != "null") {
        EXPECT_TRUE(GetTextureMap().count(value));
        ++named;
      }
    }
  }
  EXPECT_GT(named, 30);
}

// Every reference resolves to an object that declares the variable, so no
// parameter silently reads zero.
template <class T>
int CheckReferences(Patterns::CParametrizable& object, const std::string& owner) {
  int references = 0;
  for (const auto& variable : static_cast<Patterns::CParametrizableAgregation<T>&>(object).variables) {
    if (!variable.IsReference()) continue;
    ++references;
    SCOPED_TRACE(owner + "." + variable.GetName() + " -> " + variable.GetObjectReference() + "." +
                 variable.GetVariableReference());
    Patterns::CParametrizable* target = Patterns::FindObject(variable.GetObjectReference());
    if (!target) {
      ADD_FAILURE() << "no such object";
      continue;
    }
    EXPECT_NE(static_cast<Patterns::CParametrizableAgregation<T>&>(*target).FindVariable(
                  variable.GetVariableReference()),
              nullptr);
  }
  return references;
}

int CheckAllReferences(Patterns::CParametrizable& object, const std::string& owner) {
  return CheckReferences<float>(object, owner) + CheckReferences<int>(object, owner) +
         CheckReferences<bool>(object, owner) + CheckReferences<std::string>(object, owner) +
         CheckReferences<Vector3>(object, owner);
}

TEST_F(SampleDocument, EveryReferenceLeadsToADeclaredVariable) {
  int references = 0;
  for (IEffect* effect : AllEffects()) references += CheckAllReferences(*effect, effect->name);
  for (auto& [name, op] : GetOperatorMap()) references += CheckAllReferences(*op, name);
  // Curves move the cameras, operators shake them and follow the beat.
  EXPECT_GE(references, 15);
  EXPECT_GE(GetCurveMap().size(), 2u);
  EXPECT_GE(GetOperatorMap().size(), 5u);
}

TEST_F(SampleDocument, BeatValueDrivesParametersThroughOperators) {
  std::set<std::string> followers;
  for (auto& [name, op] : GetOperatorMap()) {
    for (const auto& variable : TypedSet<float>(*op).variables) {
      if (variable.GetObjectReference() == "bass" && variable.GetVariableReference() == "v1")
        followers.insert(name);
    }
  }
  EXPECT_GE(followers.size(), 3u) << "a flash, a scale and a camera shake";
}

// The mesh sources name models their scene files hold, and the stacks
// deform them.
TEST_F(SampleDocument, MeshStacksStartFromModelsOfTheSceneFiles) {
  std::set<std::string> deformers;
  for (auto& [name, mesh] : GetMeshMap()) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(mesh->modifiers.empty());
    IMeshModifier& source = *mesh->modifiers.front();
    EXPECT_EQ(source.GetClassName(), "Mosa::CMeshModifierKSC2Mosa");
    CScene scene;
    ASSERT_TRUE(Orka::Objects::LoadScene(
        TypedSet<std::string>(source).GetValue("filename"), scene));
    EXPECT_NE(Orka::Objects::FindModel(
                  scene, TypedSet<std::string>(source).GetValue("object")),
              nullptr);
    for (size_t i = 1; i < mesh->modifiers.size(); ++i)
      deformers.insert(mesh->modifiers[i]->GetClassName());
  }
  EXPECT_TRUE(deformers.count("Mosa::CMeshModifierTwist"));
  EXPECT_TRUE(deformers.count("Mosa::CMeshModifierDeform"));
  EXPECT_TRUE(deformers.count("Mosa::CMeshModifierWave") ||
              deformers.count("Mosa::CMeshModifierMarchinCubes"));
}

TEST_F(SampleDocument, TextureStacksNameFilesOfTheFolderAndIncludeTheProceduralOne) {
  bool procedural = false;
  for (auto& [name, texture] : GetTextureMap()) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(texture->modifiers.empty());
    for (const auto& modifier : texture->modifiers) {
      if (modifier->GetClassName() == "Mosa::CTextureModifierEmptyTexture") procedural = true;
      if (modifier->GetClassName() != "Mosa::CTextureModifierFile") continue;
      const std::string file = TypedSet<std::string>(*modifier).GetValue("filename");
      Platform::Image image;
      EXPECT_TRUE(Platform::DecodeImageFile(file, &image)) << file;
    }
  }
  EXPECT_TRUE(procedural);
}

// [SECTION] the music's beat value ------------------------------------------------------

// The music effect plays the sample's music at 30 frames per second on the
// offline clock: its "v1" must rise on the beats and fall between them,
// or nothing in the demo would follow the music.
TEST_F(SampleFolder, MusicMakesTheBeatValuePulse) {
  if (!withMusic_) GTEST_SKIP() << "lame is not installed";
  Orka::App::CBuilderSet builders;
  CEffectBass::ResetSharedState();
  TempFolder scratch;
  Platform::OfflineAudio offline;
  constexpr uint32_t kFps = 30;
  ASSERT_TRUE(offline.Start(scratch.File("audio.wav"), kFps));
  {
    EffectPtr bass(Patterns::IBuilder<IEffect>::CreateByName("Mosa::CEffectBass"));
    ASSERT_NE(bass, nullptr);
    TypedSet<std::string>(*bass).SetValue("FileName", File("Moon Pulse.mp3"));
    bass->Init();
    std::vector<float> beat;
    for (uint32_t frame = 0; frame < 10 * kFps; ++frame) {
      bass->Render(static_cast<double>(frame) / kFps);
      beat.push_back(TypedSet<float>(*bass).GetValue("v1"));
      offline.FrameDone();
    }
    // From the second second on: high on the beats, low between them.
    const auto [low, high] = std::minmax_element(beat.begin() + kFps, beat.end());
    EXPECT_GT(*high, 2.5f);
    EXPECT_LT(*low, 1.5f);
    // One rise per beat: count the frames where the value turns upwards.
    int rises = 0;
    for (size_t i = kFps + 1; i + 1 < beat.size(); ++i)
      if (beat[i] > beat[i - 1] && beat[i - 1] <= beat[i - 2]) ++rises;
    const double beats = 9.0 / MusicLayout::kBeatSeconds;
    EXPECT_NEAR(rises, beats, beats * 0.2);
  }
  EXPECT_TRUE(offline.Finish());
  CEffectBass::ResetSharedState();
}

// [SECTION] the synthesis and the command line ------------------------------------------

TEST(SampleMusic, EveryBeatSoundsThenFallsToExactSilence) {
  const std::vector<float> stereo = Sample::SynthesiseMusic();
  ASSERT_EQ(stereo.size(), static_cast<size_t>(MusicLayout::Frames()) * 2);
  const int64_t beatFrames = MusicLayout::BeatFrames();
  const int64_t gateFrames = static_cast<int64_t>(MusicLayout::kGateSeconds * MusicLayout::kRate) + 1;
  for (int beat = 0; beat < MusicLayout::Beats(); ++beat) {
    SCOPED_TRACE(beat);
    const float* first = stereo.data() + beat * beatFrames * 2;
    const float* gateEnd = first + gateFrames * 2;
    const float* last = first + beatFrames * 2;
    EXPECT_TRUE(std::any_of(first, gateEnd, [](float s) { return std::fabs(s) > 0.05f; }));
    EXPECT_TRUE(std::all_of(gateEnd, last, [](float s) { return s == 0.0f; }));
  }
  EXPECT_TRUE(std::all_of(stereo.begin(), stereo.end(), [](float s) { return std::fabs(s) < 1.0f; }));
}

struct CommandCase {
  const char* label;
  std::vector<std::string> args;
  int exitCode;
  const char* message;
};

TEST(MakeSampleCommand, RefusesBadArgumentsWithAMessage) {
  TempFolder out;
  const CommandCase cases[] = {
      {"no folder", {}, 2, "no output folder"},
      {"unknown option", {"--bogus", out.Path()}, 2, "unknown option --bogus"},
      {"two folders", {out.File("a"), out.File("b")}, 2, "more than one output folder"},
      {"missing shaders", {"--no-music", "--shaders", out.File("none.fx"), out.File("s")}, 1,
       "cannot copy"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> argv = {MakeSampleProgram()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ChildOutcome outcome = RunChild(argv);
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_THAT(outcome.err, HasSubstr(c.message));
  }
}


TEST(MakeSampleCommand, HelpDescribesTheOptions) {
  const ChildOutcome outcome = RunChild({MakeSampleProgram(), "--help"});
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(outcome.exitCode, 0);
  for (const char* option : {"usage: make_sample", "--shaders FILE", "--no-music", "--keep-music",
                             "--trace", "OUTPUT_FOLDER"})
    EXPECT_THAT(outcome.out, HasSubstr(option));
  EXPECT_EQ(outcome.err, "");
}

// The tool copied into a folder of its own, as an installation places it,
// with its shaders beside it, in ../share/mosa/, or nowhere; run from
// another folder. With both, the installed one is taken.
struct ShaderPlace {
  const char* label;
  const char* shaders;  // relative to the installation root, or null
  const char* decoy;    // another effect file that must not be taken, or null
  int exitCode;
  const char* message;
};

TEST(MakeSampleCommand, FindsItsShadersBesideItselfOrWhereItIsInstalled) {
  namespace fs = std::filesystem;
  const ShaderPlace places[] = {
      {"beside", "bin/BasicShaders.fx", nullptr, 0, "sample demo written"},
      {"installed", "share/mosa/BasicShaders.fx", nullptr, 0, "sample demo written"},
      {"installed before beside", "share/mosa/BasicShaders.fx", "bin/BasicShaders.fx", 0,
       "sample demo written"},
      {"nowhere", nullptr, nullptr, 1, "name one with --shaders"},
  };
  for (const ShaderPlace& place : places) {
    SCOPED_TRACE(place.label);
    TempFolder root, work;
    fs::create_directories(root.File("bin"));
    const std::string program = root.File("bin/make_sample");
    ASSERT_TRUE(fs::copy_file(MakeSampleProgram(), program));
    if (place.shaders) {
      fs::create_directories(fs::path(root.File(place.shaders)).parent_path());
      ASSERT_TRUE(fs::copy_file(ShaderSource(), root.File(place.shaders)));
    }
    if (place.decoy) std::ofstream(root.File(place.decoy)) << "technique Decoy {}";
    ChildOptions options;
    options.workDir = work.Path();
    const ChildOutcome outcome = RunChild({program, "--no-music", "out"}, options);
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, place.exitCode) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr(place.message));
    if (place.exitCode == 0) {
      EXPECT_EQ(ReadWholeFile(work.File("out/BasicShaders.fx")), ReadWholeFile(ShaderSource()));
      EXPECT_TRUE(fs::exists(work.File("out/demo.dem")));
    } else {
      EXPECT_FALSE(fs::exists(work.File("out"))) << "nothing made";
    }
  }
}

// Made again over the same folder: every file it writes over is named, and
// the first run, into an empty folder, names none.
TEST(MakeSampleCommand, NamesEveryFileItReplaces) {
  TempFolder out;
  const std::vector<std::string> argv = {MakeSampleProgram(), "--no-music", out.Path()};
  const ChildOutcome first = RunChild(argv);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_THAT(first.err, ::testing::Not(HasSubstr("replacing")));

  const ChildOutcome second = RunChild(argv);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out.Path())) {
    ++files;
    EXPECT_THAT(second.err, HasSubstr("make_sample: replacing " + entry.path().string() + "\n"));
  }
  EXPECT_GE(files, 12);
  EXPECT_EQ(CountOccurrences(second.err, "replacing"), files);
}
}  // namespace
}  // namespace Mosa::Testing
