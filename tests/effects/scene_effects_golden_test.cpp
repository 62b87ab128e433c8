// Frames of the scene effects on the OpenGL device, headless, against the
// golden pictures in tests/golden/effects/: a scene file's camera over two
// textured meshes shaded by the sample's "Specular" technique, and
// visuals fading over a picture. The effects run as a demo runs them, in a
// group, layer by layer, with their content read from files the test
// writes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "effects/effect_3d_shape.h"
#include "effects/effect_camera.h"
#include "effects/effect_clear_screen.h"
#include "effects/effect_draw_mesh.h"
#include "effects/effect_draw_visual.h"
#include "effects/effect_shader.h"
#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "objects/object_io.h"
#include "gl_effects_fixture.h"
#include "platform/image/image_file.h"
#include "scene_effect_fixture.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

namespace M = Orka::Math;
using Orka::Objects::CVertice;

constexpr uint32_t kWidth = 256, kHeight = 192;

// Texture images are made of blocks of kBlock texels, so that filtering
// blurs only their edges.
constexpr uint32_t kBlock = 8;

// cells x cells squares, alternately b and a.
void WriteChecker(const std::string& path, uint32_t a, uint32_t b, uint32_t cells) {
  const uint32_t size = cells * kBlock;
  std::vector<uint32_t> texels(size * size);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x)
      texels[y * size + x] = (x / kBlock + y / kBlock) % 2 ? a : b;
  ASSERT_TRUE(Platform::WritePngFile(path, size, size, texels));
}

// Vertical stripes, alternately a and b.
void WriteStripes(const std::string& path, uint32_t a, uint32_t b, uint32_t stripes) {
  const uint32_t width = stripes * kBlock;
  std::vector<uint32_t> texels(width * kBlock);
  for (uint32_t y = 0; y < kBlock; ++y)
    for (uint32_t x = 0; x < width; ++x) texels[y * width + x] = (x / kBlock) % 2 ? b : a;
  ASSERT_TRUE(Platform::WritePngFile(path, width, kBlock, texels));
}

CVertice Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  return CVertice{x, y, z, nx, ny, nz, u, v, {0, 0}};
}

// A cube of half size h, each face textured 0..1, normals out.
std::vector<CVertice> Box(float h) {
  std::vector<CVertice> v;
  // Each face: its normal and the two axes that span it.
  const float faces[6][9] = {{0, 0, -1, 1, 0, 0, 0, 1, 0},  {0, 0, 1, -1, 0, 0, 0, 1, 0},
                             {-1, 0, 0, 0, 0, -1, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 1, 0},
                             {0, 1, 0, 1, 0, 0, 0, 0, 1},   {0, -1, 0, 1, 0, 0, 0, 0, -1}};
  for (const auto& f : faces) {
    auto corner = [&](float s, float t) {
      return Vertex(h * (f[0] + s * f[3] + t * f[6]), h * (f[1] + s * f[4] + t * f[7]),
                    h * (f[2] + s * f[5] + t * f[8]), f[0], f[1], f[2], (s + 1) / 2,
                    (1 - t) / 2);
    };
    const CVertice a = corner(-1, -1), b = corner(-1, 1), c = corner(1, 1), d = corner(1, -1);
    v.insert(v.end(), {a, b, c, a, c, d});
  }
  return v;
}

// An open cylinder about Y of radius r and half height h, u around it.
std::vector<CVertice> Cylinder(float r, float h, int slices) {
  std::vector<CVertice> v;
  for (int i = 0; i < slices; ++i) {
    const float a0 = 2 * std::numbers::pi_v<float> * i / slices;
    const float a1 = 2 * std::numbers::pi_v<float> * (i + 1) / slices;
    auto at = [&](float angle, float y, float u) {
      const float x = std::cos(angle), z = std::sin(angle);
      return Vertex(r * x, y, r * z, x, 0, z, u, y > 0 ? 0.0f : 1.0f);
    };
    const float u0 = float(i) / slices, u1 = float(i + 1) / slices;
    const CVertice a = at(a0, -h, u0), b = at(a0, h, u0), c = at(a1, h, u1), d = at(a1, -h, u1);
    v.insert(v.end(), {a, c, b, a, d, c});
  }
  return v;
}

Orka::Objects::CModel Model(const std::string& name, std::vector<CVertice> vertices,
                            const Platform::Matrix& world) {
  Orka::Objects::CModel model;
  *model.name = name;
  *model.mesh->vertices = std::move(vertices);
  model.animation->push_back(world);
  return model;
}

class GoldenSceneEffectsTest : public GLEffectsTest {
 protected:
  GoldenSceneEffectsTest() : GLEffectsTest(kWidth, kHeight) {}

  void SetUp() override {
    ResetDemoModel();
    GLEffectsTest::SetUp();
    player_.demo = &demo_;
  }

  void TearDown() override {
    demo_.groups.clear();  // effects first: they hold device objects
    meshes_.clear();
    textures_.clear();
    ResetSceneCache();
    ResetDemoModel();
    GLEffectsTest::TearDown();
  }

  // A texture object of that name showing an image file.
  void AddFileTexture(const std::string& name, const std::string& path) {
    auto texture = std::make_unique<CTexture>();
    texture->name = name;
    auto* file = new CTextureModifierFile;
    Params<std::string>(*file).SetValue("filename", path);
    texture->AddModifier(file);
    textures_.push_back(std::move(texture));
  }

  // A mesh object built from a model of a scene file.
  void AddSceneMesh(const std::string& name, const std::string& file, const std::string& object) {
    auto mesh = std::make_unique<CMosaMesh>();
    mesh->name = name;
    auto* source = new CMeshModifierKSC2Mosa;
    Params<std::string>(*source).SetValue("filename", file);
    Params<std::string>(*source).SetValue("object", object);
    mesh->AddModifier(source);
    mesh->Evaluate();
    GetMeshMap().emplace(name, mesh.get());
    meshes_.push_back(std::move(mesh));
  }

  // Appends an effect to "main" for the whole of its length, on a layer.
  template <class T>
  T* Add(int32_t layer) {
    auto* effect = new T;
    effect->name = "effect" + std::to_string(demo_.groups.front()->effects.size());
    effect->end = 60.0;
    effect->layer = layer;
    demo_.groups.front()->effects.emplace_back(effect);
    return effect;
  }

  // Renders "main" at t over a dark blue picture and compares the result.
  void ExpectFrame(double t, const std::string& name) {
    BeginFrame(0xFF102040);
    demo_.Render(t);
    ExpectPicture(name);
  }

  TempFolder folder_;
  CDemo demo_;
  std::vector<std::unique_ptr<CTexture>> textures_;
  std::vector<std::unique_ptr<CMosaMesh>> meshes_;
};

TEST_F(GoldenSceneEffectsTest, SceneCameraOverTexturedMeshesUnderSpecular) {
  // The scene: a box and a cylinder side by side, and a camera that moves
  // to the right between its two frames.
  Orka::Objects::CScene scene;
  scene.models->push_back(Model("Box01", Box(0.7f),
                                M::MatrixMultiply(M::MatrixRotationY(0.6f),
                                                  M::MatrixTranslation(-1.3f, 0.0f, 0.0f))));
  scene.models->push_back(Model("Cylinder01", Cylinder(0.6f, 0.9f, 32),
                                M::MatrixMultiply(M::MatrixRotationYawPitchRoll(0, 0.3f, 0),
                                                  M::MatrixTranslation(1.3f, 0.0f, 0.0f))));
  for (float eyeX : {0.0f, 1.0f}) {
    scene.cameraProjection->push_back(
        M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 0.5f, 50.0f));
    scene.cameraView->push_back(M::MatrixLookAtLH(eyeX, 2.5f, -6.0f, 0, 0, 0, 0, 1, 0));
  }
  const std::string sceneFile = folder_.File("shapes.ksc");
  {
    std::ofstream out(sceneFile, std::ios::binary);
    ASSERT_TRUE(Orka::WriteAttributedObject(out, scene));
  }
  WriteChecker(folder_.File("checker.png"), 0xFFFFFFFF, 0xFF404040, 4);
  WriteStripes(folder_.File("stripes.png"), 0xFFFFFFFF, 0xFF000000, 12);
  AddFileTexture("checker", folder_.File("checker.png"));
  AddFileTexture("stripes", folder_.File("stripes.png"));
  AddSceneMesh("box", sceneFile, "Box01");
  AddSceneMesh("cylinder", sceneFile, "Cylinder01");

  Add<CEffectClearScreen>(0);
  // The look-at camera lights the scene from where the scene camera looks.
  auto* light = Add<CEffectCamera>(0);
  Params<Orka::Math::TVector3<float>>(*light).SetValue("Position", {1.0f, 2.5f, -6.0f});
  Params<Orka::Math::TVector3<float>>(*light).SetValue("LookAt", {0.0f, 0.0f, 0.0f});
  auto* camera = Add<CEffect3DShape>(1);
  Params<std::string>(*camera).SetValue("filename", sceneFile);
  const std::string shaders = std::string(MOSA_SOURCE_DIR) + "/samples/BasicShaders.fx";
  for (const auto& [texture, mesh, layer] :
       {std::tuple{"checker", "box", 2}, std::tuple{"stripes", "cylinder", 4}}) {
    auto* shader = Add<CEffectShader>(layer);
    Params<std::string>(*shader).SetValue("FXFile", shaders);
    Params<std::string>(*shader).SetValue("texture", texture);
    auto* draw = Add<CEffectDrawMesh>(layer + 1);
    Params<std::string>(*draw).SetValue("mesh_id", mesh);
  }

  ExpectFrame(1.5 / 30, "scene_camera_lit");  // the camera's second frame
  EXPECT_NE(engine_->GetCurrentEffect(), nullptr) << "the sample shaders compile";
}

TEST_F(GoldenSceneEffectsTest, VisualsFadingOverAPicture) {
  WriteChecker(folder_.File("checker.png"), 0xFFFFC040, 0xFF2080FF, 6);
  WriteStripes(folder_.File("stripes.png"), 0xFFFFFFFF, 0xFFC02020, 6);
  AddFileTexture("checker", folder_.File("checker.png"));
  AddFileTexture("stripes", folder_.File("stripes.png"));

  auto visual = [this](const char* texture, float x1, float x2, float y1, float y2) {
    auto* effect = Add<CEffectDrawVisual>(0);
    auto& floats = Params<float>(*effect);
    floats.SetValue("x1", x1);
    floats.SetValue("x2", x2);
    floats.SetValue("y1", y1);
    floats.SetValue("y2", y2);
    Params<std::string>(*effect).SetValue("texture", texture);
    return effect;
  };
  // The picture, drawn plainly over the whole viewport.
  visual("checker", 0, 1, 0, 1);
  // Halfway through a fade out over two seconds: half stripes, half picture.
  auto* half = visual("stripes", 0.0625f, 0.5625f, 0.125f, 0.625f);
  Params<bool>(*half).SetValue("dofade", true);
  Params<float>(*half).SetValue("endfade", 2.0f);
  // Equal fade ends: past the first millisecond a fade out leaves black.
  auto* black = visual("stripes", 0.5f, 0.9375f, 0.5f, 0.875f);
  Params<bool>(*black).SetValue("dofade", true);
  Params<float>(*black).SetValue("endfade", 0.0f);

  ExpectFrame(1.0, "faded_visual");
}

}  // namespace
}  // namespace Mosa::Testing
