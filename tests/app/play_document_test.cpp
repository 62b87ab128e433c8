// The program plays a real document: a demo made here (a textured picture,
// a camera and a mesh from a scene file) is saved as "demo.dem" in a
// fresh folder, and the built mosa renders it offline, headless, and ends
// by itself when "main" is over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "demo/demo.h"
#include "demo/demo_document.h"
#include "effects/effect_camera.h"
#include "effects/effect_draw_mesh.h"
#include "effects/effect_draw_visual.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "platform/image/image_file.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

namespace fs = std::filesystem;
namespace Patterns = Orka::Patterns;
using Vector3 = Orka::Math::TVector3<float>;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// One large triangle facing a camera that looks down +z from z = -5. All
// its texture coordinates fall in the red half of the picture below, so
// with the picture's texture still bound it draws red all over.
bool WriteTriangleScene(const std::string& path) {
  Orka::Objects::CScene scene;
  scene.models->emplace_back();
  Orka::Objects::CModel& model = scene.models->back();
  *model.name = "Tri";
  const Orka::Objects::CVertice corners[] = {
      {-2.0f, -1.5f, 0.0f, 0.0f, 0.0f, -1.0f, 0.25f, 0.5f, {0, 0}},
      {0.0f, 2.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.25f, 0.5f, {0, 0}},
      {2.0f, -1.5f, 0.0f, 0.0f, 0.0f, -1.0f, 0.25f, 0.5f, {0, 0}},
  };
  for (const auto& corner : corners) model.mesh->vertices->push_back(corner);
  std::ofstream file(path, std::ios::binary);
  return Orka::WriteAttributedObject(file, scene) && file.good();
}

// Left half red, right half blue.
bool WriteTwoColourPicture(const std::string& path) {
  constexpr uint32_t kSize = 32;
  std::vector<uint32_t> texels(kSize * kSize);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) texels[y * kSize + x] = x < kSize / 2 ? kRed : kBlue;
  }
  return Orka::Platform::WritePngFile(path, kSize, kSize, texels);
}

template <class T>
void Set(Patterns::CParametrizable& object, const std::string& name, T value) {
  static_cast<Patterns::CParametrizableAgregation<T>&>(object).SetValue(name, std::move(value));
}

template <class Effect>
Effect* AddEffect(CGroup& group, const std::string& name, int32_t layer) {
  auto* effect = new Effect;
  effect->name = name;
  effect->start = 0.0;
  effect->end = 2.0;
  effect->layer = layer;
  group.effects.emplace_back(effect);
  return effect;
}

// The demo: the picture over the whole screen, then the camera, then the
// triangle drawn over the picture.
bool SaveTestDemo(const std::string& path) {
  CDemo demo;
  demo.name = "play test";
  CGroup& main = *demo.FindGroup("main");
  main.length = 2.0;
  Set<std::string>(*AddEffect<CEffectDrawVisual>(main, "picture", 0), "texture", "photo");
  auto* camera = AddEffect<CEffectCamera>(main, "camera", 1);
  Set(*camera, "Position", Vector3{0.0f, 0.0f, -5.0f});
  Set(*camera, "LookAt", Vector3{0.0f, 0.0f, 0.0f});
  auto* draw = AddEffect<CEffectDrawMesh>(main, "triangle", 2);
  Set<std::string>(*draw, "mesh_id", "shape");
  Set<int>(*draw, "parametric_position", 1);

  CMosaMesh mesh;
  mesh.name = "shape";
  auto* source = new CMeshModifierKSC2Mosa;
  Set<std::string>(*source, "filename", "shape.ksc");
  Set<std::string>(*source, "object", "Tri");
  mesh.AddModifier(source);
  CTexture texture;
  texture.name = "photo";
  auto* file = new CTextureModifierFile;
  Set<std::string>(*file, "filename", "photo.png");
  texture.AddModifier(file);
  GetMeshMap().emplace("shape", &mesh);
  GetTextureMap().emplace("photo", &texture);
  const bool saved = SaveDemo(path, demo);
  GetMeshMap().clear();
  GetTextureMap().clear();
  return saved;
}

bool Near(uint32_t a, uint32_t b, int tolerance = 8) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

TEST(PlayDocumentTest, TheProgramPlaysASavedDemoAndEndsWithIt) {
  TempFolder folder;
  {
    Orka::Platform::ScopedRecordingServices services;  // keeps the trace lines off stdout
    ASSERT_TRUE(WriteTriangleScene(folder.File("shape.ksc")));
    ASSERT_TRUE(WriteTwoColourPicture(folder.File("photo.png")));
    ASSERT_TRUE(SaveTestDemo(folder.File("demo.dem")));
  }

  ChildOptions options;
  options.timeoutSeconds = 180.0;
  const ChildOutcome outcome =
      RunChild({MosaProgram(), "--dir", folder.Path(), "--offscreen", "--size", "320x240",
                "--render", folder.File("out"), "--fps", "10"},
               options);
  ASSERT_TRUE(outcome.started);
  ASSERT_FALSE(outcome.timedOut) << outcome.err;
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // The document loaded whole: no message box line, and the scene source
  // found its model.
  EXPECT_THAT(outcome.err, ::testing::Not(::testing::HasSubstr("error:")));
  EXPECT_THAT(outcome.err, ::testing::Not(::testing::HasSubstr("ERROR")));
  EXPECT_THAT(outcome.out, ::testing::HasSubstr("RD array of pointers of type class Mosa::IEffect(3)"));

  // The load frame (the document loaded, every mesh drawn once) is not
  // written: frames 0 to 20 show demo times 0.0 to 2.0 in steps of 0.1 (the
  // timer follows the frames exactly, so 2.0 is reached, and "main" still
  // plays at its length). At demo time 2.1 the program ends before that
  // frame is written: 21 pictures.
  std::vector<std::string> frames;
  for (const auto& entry : fs::directory_iterator(folder.File("out"))) {
    if (entry.path().extension() == ".png") frames.push_back(entry.path().filename().string());
  }
  std::sort(frames.begin(), frames.end());
  ASSERT_EQ(frames.size(), 21u);
  EXPECT_EQ(frames.front(), "frame_00000.png");
  EXPECT_EQ(frames.back(), "frame_00020.png");
  // Progress on standard error (a pipe here): one line per tenth of "main",
  // then the total.
  for (int percent = 10; percent <= 100; percent += 10)
    EXPECT_EQ(CountOccurrences(outcome.err, ", " + std::to_string(percent) + " % of 2.00 s"), 1)
        << outcome.err;
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("Rendered 21 frames (2.10 s) in "));
  // Sound for exactly the 21 frames written: 2.1 s of 16-bit stereo.
  EXPECT_EQ(fs::file_size(folder.File("out/audio.wav")), 44u + 21 * 4410 * 4);

  // Half-way through: the picture's two halves fill the screen, and the
  // triangle (screen x about 44 to 276 at its base, y 4 to 206) covers part
  // of the blue half.
  Orka::Platform::Image picture;
  ASSERT_TRUE(Orka::Platform::DecodeImageFile(folder.File("out/frame_00010.png"), &picture));
  ASSERT_EQ(picture.width, 320u);
  ASSERT_EQ(picture.height, 240u);
  auto at = [&](const Orka::Platform::Image& image, uint32_t x, uint32_t y) {
    return image.argb[y * image.width + x];
  };
  EXPECT_TRUE(Near(at(picture, 10, 120), kRed)) << std::hex << at(picture, 10, 120);
  EXPECT_TRUE(Near(at(picture, 310, 120), kBlue)) << std::hex << at(picture, 310, 120);
  EXPECT_FALSE(Near(at(picture, 200, 150), kBlue)) << std::hex << at(picture, 200, 150);

  // The first frame is the demo at time 0, the picture over the whole
  // screen, not the grey load frame.
  Orka::Platform::Image first;
  ASSERT_TRUE(Orka::Platform::DecodeImageFile(folder.File("out/frame_00000.png"), &first));
  EXPECT_TRUE(Near(at(first, 10, 120), kRed)) << std::hex << at(first, 10, 120);
  EXPECT_TRUE(Near(at(first, 310, 120), kBlue)) << std::hex << at(first, 310, 120);
}

}  // namespace
}  // namespace Mosa::Testing
