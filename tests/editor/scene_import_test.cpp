// Scene import through the File panel's "Import Scene": the group, the
// camera, shader and draw-mesh effects with their names, layers, windows
// and parameters, the mesh objects and texture objects, what a second
// import, a taken name and a bad file do, and the imported group drawn by
// the program itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "editor/image_browser.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "patterns/object_registry.h"
#include "platform/image/image_file.h"
#include "tests/editor/editor_shell_fixture.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
namespace M = Orka::Math;

struct SceneModel {
  std::string name, texture;
  float x = 0.0f;  // centre of its box
};

// A box of half size h around (cx, 0, 0): 36 vertices, outward normals,
// each face textured 0..1.
std::vector<Orka::Objects::CVertice> BoxAt(float cx, float h) {
  std::vector<Orka::Objects::CVertice> v;
  const float faces[6][9] = {{0, 0, -1, 1, 0, 0, 0, 1, 0},  {0, 0, 1, -1, 0, 0, 0, 1, 0},
                             {-1, 0, 0, 0, 0, -1, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 1, 0},
                             {0, 1, 0, 1, 0, 0, 0, 0, 1},   {0, -1, 0, 1, 0, 0, 0, 0, -1}};
  for (const auto& f : faces) {
    auto corner = [&](float s, float t) {
      return Orka::Objects::CVertice{cx + h * (f[0] + s * f[3] + t * f[6]),
                                     h * (f[1] + s * f[4] + t * f[7]),
                                     h * (f[2] + s * f[5] + t * f[8]),
                                     f[0], f[1], f[2], (s + 1) / 2, (1 - t) / 2, {0, 0}};
    };
    const auto a = corner(-1, -1), b = corner(-1, 1), c = corner(1, 1), d = corner(1, -1);
    v.insert(v.end(), {a, b, c, a, c, d});
  }
  return v;
}

// Writes a scene file: one box per model and viewCount camera frames
// looking at the origin from the front.
void WriteScene(const std::string& path, const std::vector<SceneModel>& models, size_t viewCount) {
  Orka::Objects::CScene scene;
  for (const SceneModel& entry : models) {
    Orka::Objects::CModel model;
    *model.name = entry.name;
    *model.texture = entry.texture;
    *model.mesh->vertices = BoxAt(entry.x, 0.8f);
    model.animation->push_back(M::MatrixTranslation(0.0f, 0.0f, 0.0f));
    scene.models->push_back(std::move(model));
  }
  for (size_t i = 0; i < viewCount; ++i) {
    scene.cameraProjection->push_back(
        M::MatrixPerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.5f, 50.0f));
    scene.cameraView->push_back(M::MatrixLookAtLH(0.0f, 2.0f, -6.0f, 0, 0, 0, 0, 1, 0));
  }
  std::ofstream out(path, std::ios::binary);
  ASSERT_TRUE(Orka::WriteAttributedObject(out, scene));
}

// One effect as the test sees it.
struct EffectRow {
  std::string name, className;
  int32_t layer;
  double start, end;
  std::string parameter, value;  // the string parameter the import sets
  bool operator==(const EffectRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EffectRow& row) {
  return out << row.name << " " << row.className << " layer " << row.layer << " " << row.start
             << ".." << row.end << " " << row.parameter << "=" << row.value;
}

constexpr const char* kShape = "Mosa::CEffect3DShape";
constexpr const char* kShader = "Mosa::CEffectShader";
constexpr const char* kDrawMesh = "Mosa::CEffectDrawMesh";

class SceneImportTest : public EditorShellFixture {
 protected:
  void Import(const std::string& fileName) {
    if (!app->filePanel->visible) Click(app->fileButton);
    Retype(app->sceneFileBox, fileName);
    Click(app->importSceneButton);
  }

  // The effects of a group with the string parameter their class gets from
  // the import.
  std::vector<EffectRow> Effects(const std::string& groupName) {
    std::vector<EffectRow> rows;
    CGroup* group = app->FindGroup(groupName);
    if (!group) return rows;
    for (const auto& effect : group->effects) {
      const std::string className = effect->GetClassName();
      const char* parameter = className == kShape    ? "filename"
                              : className == kShader ? "texture"
                                                     : "mesh_id";
      rows.push_back({effect->name, className, effect->layer, effect->start, effect->end,
                      parameter, static_cast<Strings&>(*effect).GetValue(parameter)});
    }
    return rows;
  }

  // "class filename object" of each modifier of a mesh object.
  std::vector<std::string> MeshStack(const std::string& meshName) {
    std::vector<std::string> stack;
    CMosaMesh* mesh = FindMesh(meshName);
    if (!mesh) return {"no mesh " + meshName};
    for (const auto& modifier : mesh->modifiers) {
      auto& strings = static_cast<Strings&>(*modifier);
      stack.push_back(modifier->GetClassName() + " " + strings.GetValue("filename") + " " +
                      strings.GetValue("object"));
    }
    return stack;
  }

  // "class filename" of each modifier of a texture object of the map.
  std::vector<std::string> TextureStack(const std::string& textureName) {
    const auto found = GetTextureMap().find(textureName);
    if (found == GetTextureMap().end()) return {"no texture " + textureName};
    std::vector<std::string> stack;
    for (const auto& modifier : found->second->modifiers)
      stack.push_back(modifier->GetClassName() + " " +
                      static_cast<Strings&>(*modifier).GetValue("filename"));
    return stack;
  }

  // Everything the import can add to, as one count.
  size_t ObjectCount() const {
    return Orka::Patterns::RegisteredObjects().size() + GetMeshMap().size() +
           GetTextureMap().size() + app->demo->groups.size();
  }
};

TEST_F(SceneImportTest, TwoBoxesOfOneTextureMakeTheGroupCameraShaderMeshesAndTexture) {
  WriteScene("scene.ksc", {{"Box01", "wood.jpg"}, {"Box02", "wood.jpg"}}, 150);
  Import("scene.ksc");

  CGroup* group = app->FindGroup("KSC_scene");
  ASSERT_NE(group, nullptr);
  EXPECT_DOUBLE_EQ(group->length, 5.0);
  const double d = 150 * 0.033333333333333333;
  // The shader effect has a name of its own, so the first model of the
  // texture is drawn too; the layer counter still advances per attempt.
  EXPECT_THAT(Effects("KSC_scene"),
              ElementsAre(EffectRow{"KSC_scene_camera", kShape, 0, 0.0, d, "filename", "scene.ksc"},
                          EffectRow{"KSC_scene_Box01_shader", kShader, 1, 0.0, d, "texture", "Twood"},
                          EffectRow{"KSC_scene_Box01", kDrawMesh, 2, 0.0, d, "mesh_id",
                                    "KSC_scene_Box01"},
                          EffectRow{"KSC_scene_Box02", kDrawMesh, 3, 0.0, d, "mesh_id",
                                    "KSC_scene_Box02"}));
  for (const char* name : {"KSC_scene_camera", "KSC_scene_Box01_shader", "KSC_scene_Box01",
                           "KSC_scene_Box02"})
    EXPECT_NE(Orka::Patterns::FindObject(name), nullptr) << name << " is reachable by references";

  EXPECT_THAT(MeshStack("KSC_scene_Box01"),
              ElementsAre("Mosa::CMeshModifierKSC2Mosa scene.ksc Box01"));
  EXPECT_THAT(MeshStack("KSC_scene_Box02"),
              ElementsAre("Mosa::CMeshModifierKSC2Mosa scene.ksc Box02"));
  EXPECT_THAT(TextureStack("Twood"), ElementsAre("Mosa::CTextureModifierFile wood.jpg"));
  EXPECT_EQ(GetTextureMap().size(), 1u);

  // The lists follow, the last mesh is the current one, and the File panel
  // is closed.
  EXPECT_THAT(Rows(app->groupList), ElementsAre("main", "KSC_scene"));
  EXPECT_THAT(Rows(app->meshList), ElementsAre("KSC_scene_Box01", "KSC_scene_Box02"));
  ASSERT_NE(app->currentMesh, nullptr);
  EXPECT_EQ(app->currentMesh->name, "KSC_scene_Box02");
  EXPECT_THAT(Rows(app->meshModifierList), ElementsAre("Mosa::CMeshModifierKSC2Mosa"));
  EXPECT_EQ(app->imageBrowser->children.size(), 1u);
  EXPECT_FALSE(app->filePanel->visible);
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SceneImportTest, ASecondImportOfTheSameFileCreatesNothingAndSaysNothing) {
  WriteScene("scene.ksc", {{"Box01", "wood.jpg"}, {"Box02", "wood.jpg"}}, 150);
  Import("scene.ksc");
  const size_t objects = ObjectCount();
  const size_t effects = app->FindGroup("KSC_scene")->effects.size();
  Import("scene.ksc");
  EXPECT_EQ(ObjectCount(), objects);
  EXPECT_EQ(app->FindGroup("KSC_scene")->effects.size(), effects);
  EXPECT_THAT(MeshStack("KSC_scene_Box01"), ElementsAre(::testing::_));
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SceneImportTest, ShaderEffectsComeWhereTheTextureChanges) {
  struct Case {
    std::string title;
    std::vector<SceneModel> models;
    std::vector<std::string> effects;  // "name layer parameter-value" after the camera
    std::vector<std::string> textures;
  };
  const Case cases[] = {
      {"two textures in a row, the third model repeats the second's",
       {{"A", "wood.jpg"}, {"B", "stone.png"}, {"C", "stone.png"}},
       {"KSC_s_A_shader 1 Twood", "KSC_s_A 2 KSC_s_A", "KSC_s_B_shader 3 Tstone",
        "KSC_s_B 4 KSC_s_B", "KSC_s_C 5 KSC_s_C"},
       {"Tstone", "Twood"}},
      {"a model without a texture after a textured one",
       {{"A", "wood.jpg"}, {"B", ""}},
       {"KSC_s_A_shader 1 Twood", "KSC_s_A 2 KSC_s_A", "KSC_s_B_shader 3 tex2",
        "KSC_s_B 4 KSC_s_B"},
       {"Twood"}},
      {"textureless models: the first starts a shader, the second does not",
       {{"A", ""}, {"B", ""}},
       {"KSC_s_A_shader 1 tex2", "KSC_s_A 2 KSC_s_A", "KSC_s_B 3 KSC_s_B"},
       {}},
      {"the layers wrap after 7",
       {{"A", "a.png"}, {"B", "b.png"}, {"C", "c.png"}, {"D", "d.png"}, {"E", "e.png"}},
       {"KSC_s_A_shader 1 Ta", "KSC_s_A 2 KSC_s_A", "KSC_s_B_shader 3 Tb", "KSC_s_B 4 KSC_s_B",
        "KSC_s_C_shader 5 Tc", "KSC_s_C 6 KSC_s_C", "KSC_s_D_shader 7 Td", "KSC_s_D 0 KSC_s_D",
        "KSC_s_E_shader 1 Te", "KSC_s_E 2 KSC_s_E"},
       {"Ta", "Tb", "Tc", "Td", "Te"}},
      {"a model whose texture name is the no-previous marker gets no shader",
       {{"A", "HJHHK"}},
       {"KSC_s_A 1 KSC_s_A"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WriteScene("s.ksc", c.models, 3);
    Import("s.ksc");
    std::vector<EffectRow> effects = Effects("KSC_s");
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.front(), (EffectRow{"KSC_s_camera", kShape, 0, 0.0, 3 * 0.033333333333333333,
                                          "filename", "s.ksc"}));
    std::vector<std::string> seen;
    for (size_t i = 1; i < effects.size(); ++i)
      seen.push_back(effects[i].name + " " + std::to_string(effects[i].layer) + " " +
                     effects[i].value);
    EXPECT_THAT(seen, ElementsAreArray(c.effects));
    std::vector<std::string> textures;
    for (const auto& [name, texture] : GetTextureMap()) textures.push_back(name);
    EXPECT_THAT(textures, ElementsAreArray(c.textures));
    EXPECT_THAT(Messages(), IsEmpty());

    // The next case starts from an empty demo.
    app->NewDemo();
    ResetDemoModel();
    ResetDocumentObjects();
  }
}

TEST_F(SceneImportTest, ASceneWithoutViewMatricesGivesAGroupOfLengthZero) {
  WriteScene("still.ksc", {{"Box01", "wood.jpg"}}, 0);
  Import("still.ksc");
  CGroup* group = app->FindGroup("KSC_still");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->length, 0.0);
  const std::vector<EffectRow> effects = Effects("KSC_still");
  ASSERT_EQ(effects.size(), 3u);
  for (const EffectRow& effect : effects) {
    EXPECT_EQ(effect.start, 0.0) << effect;
    EXPECT_EQ(effect.end, 0.0) << effect;
  }
}

TEST_F(SceneImportTest, AnExistingTextureOfTheFileIsUsedAndATakenNameIsReported) {
  // Imported before: the scene's shader binds it, nothing is reported.
  app->ImportTexture("wood.jpg");
  // A texture of the derived name made from something else.
  app->NewTexture("Tstone");
  WriteScene("scene.ksc", {{"Box01", "wood.jpg"}, {"Box02", "stone.png"}}, 30);
  Import("scene.ksc");
  const std::vector<EffectRow> effects = Effects("KSC_scene");
  ASSERT_EQ(effects.size(), 5u);
  EXPECT_EQ(effects[1].value, "Twood");
  EXPECT_EQ(effects[3].name, "KSC_scene_Box02_shader");
  EXPECT_EQ(effects[3].value, "tex2") << "left at its default";
  EXPECT_THAT(TextureStack("Twood"), ElementsAre("Mosa::CTextureModifierFile wood.jpg"));
  EXPECT_THAT(TextureStack("Tstone"), IsEmpty());
  EXPECT_THAT(Messages(), ElementsAre(CQueuedMessage{"Already exists.", "Error"},
                                      CQueuedMessage{"Already exists", ""}));
}

TEST_F(SceneImportTest, TakenEffectAndMeshNamesSkipThoseAndKeepTheLayers) {
  // An operator holds the draw-mesh effect's name; a mesh object the
  // second model's mesh name.
  ASSERT_NE(app->NewModifier("Mosa::CModifierOperate", "KSC_scene_Box01"), nullptr);
  app->NewMesh("KSC_scene_Box02");
  WriteScene("scene.ksc", {{"Box01", "wood.jpg"}, {"Box02", "wood.jpg"}}, 30);
  Import("scene.ksc");
  std::vector<std::string> seen;
  for (const EffectRow& effect : Effects("KSC_scene"))
    seen.push_back(effect.name + " " + std::to_string(effect.layer));
  EXPECT_THAT(seen, ElementsAre("KSC_scene_camera 0", "KSC_scene_Box01_shader 1",
                                "KSC_scene_Box02 3"));
  EXPECT_THAT(MeshStack("KSC_scene_Box01"),
              ElementsAre("Mosa::CMeshModifierKSC2Mosa scene.ksc Box01"));
  EXPECT_THAT(MeshStack("KSC_scene_Box02"), IsEmpty()) << "the existing mesh keeps its stack";
  EXPECT_EQ(app->currentMesh, nullptr) << "the last mesh name was taken";
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SceneImportTest, AFileThatCannotBeReadImportsNothing) {
  WriteScene("whole.ksc", {{"Box01", "wood.jpg"}, {"Box02", "wood.jpg"}}, 30);
  {
    // The same scene cut in the middle of the second model.
    std::ifstream in("whole.ksc", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream("cut.ksc", std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
  }
  std::filesystem::create_directory("folder.ksc");
  struct Case {
    std::string file;
    CQueuedMessage message;
  };
  const Case cases[] = {
      {"missing.ksc", {"File doesn't exist", "Error"}},
      {"folder.ksc", {"File doesn't exist", "Error"}},
      {"cut.ksc", {"'cut.ksc' is not a complete scene file", "Error"}},
  };
  const size_t objects = ObjectCount();
  for (const Case& c : cases) {
    Import(c.file);
    EXPECT_THAT(Messages(), ElementsAre(c.message)) << c.file;
    app->messageBoxes.Clear();
    EXPECT_EQ(ObjectCount(), objects) << c.file;
  }
}

// The program itself plays a demo whose "main" replays the imported group:
// both boxes are drawn, with the texture, under the scene's camera.
TEST_F(SceneImportTest, TheProgramDrawsEveryModelOfTheImportedGroup) {
  if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";
  // Two boxes side by side, on a checker of orange and blue.
  WriteScene("scene.ksc", {{"Box01", "wood.jpg", -1.3f}, {"Box02", "wood.jpg", 1.3f}}, 30);
  std::vector<uint32_t> checker(64 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      checker[y * 64 + x] = (x / 16 + y / 16) % 2 ? 0xFFFF8000 : 0xFF0040FF;
  ASSERT_TRUE(Orka::Platform::WriteJpgFile("wood.jpg", 64, 64, checker, 95));
  std::filesystem::copy_file(std::string(MOSA_SOURCE_DIR) + "/samples/BasicShaders.fx",
                             "BasicShaders.fx");
  Import("scene.ksc");
  ASSERT_THAT(Messages(), IsEmpty());
  app->FindGroup("main")->length = 0.5;
  IEffect* replay =
      app->AddEffect("Mosa::CEffectDrawGroup", "replay", "main", 0.0, 1.0, 0);
  ASSERT_NE(replay, nullptr);
  static_cast<Strings&>(*replay).SetValue("group_id", "KSC_scene");
  ASSERT_TRUE(app->SaveDemo("demo.dem"));

  ChildOptions options;
  options.timeoutSeconds = 180.0;
  // The GL drivers keep memory to the end, which a leak check would report.
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};
  const ChildOutcome outcome =
      RunChild({MosaProgram(), "--dir", folder.Path(), "--offscreen", "--size", "320x240",
                "--render", folder.Path() + "/out", "--fps", "10", "--frames", "3"},
               options);
  ASSERT_TRUE(outcome.started);
  ASSERT_FALSE(outcome.timedOut) << outcome.err;
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_THAT(outcome.err, ::testing::Not(::testing::HasSubstr("ERROR")));

  // Kept in the build folder for a look.
  const std::string kept = std::string(MOSA_BINARY_DIR) + "/scene-import-out";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file("out/frame_00002.png", kept + "/imported_scene.png",
                             std::filesystem::copy_options::overwrite_existing);
  Orka::Platform::Image picture;
  ASSERT_TRUE(Orka::Platform::DecodeImageFile("out/frame_00002.png", &picture));
  ASSERT_EQ(picture.width, 320u);
  // The engine lights meshes in red: the checker's orange squares show red
  // (dim on the faces turned from the light), its blue ones black, over the
  // grey picture area. Each half of the
  // picture holds one box with both kinds of square.
  auto squares = [&](uint32_t x0, uint32_t x1) {
    int red = 0, black = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
      for (uint32_t x = x0; x < x1; ++x) {
        const uint32_t c = picture.argb[y * picture.width + x];
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        red += r >= 40 && g < 10 && b < 10;
        black += r < 10 && g < 10 && b < 10;
      }
    }
    return std::pair{red, black};
  };
  const auto [leftRed, leftBlack] = squares(0, 160);
  const auto [rightRed, rightBlack] = squares(160, 320);
  EXPECT_GT(leftRed, 1000) << "Box01, the first model of its texture, is drawn";
  EXPECT_GT(leftBlack, 1000);
  EXPECT_GT(rightRed, 1000) << "Box02";
  EXPECT_GT(rightBlack, 1000);
  // Grey stays between and around them.
  const uint32_t between = picture.argb[120 * picture.width + 160];
  EXPECT_GT(between >> 8 & 0xFF, 60u) << std::hex << between;
}

}  // namespace
}  // namespace Mosa::Testing
