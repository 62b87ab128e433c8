// The name picker: the rule from parameter names to kinds, the names each
// kind offers (maps, groups, files of the folder by the value's kind), the
// narrowing as the box is typed, the rows, presses and the drawing.
#include "editor/name_picker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "demo/curve.h"
#include "demo/demo.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "patterns/variable_description.h"
#include "tests/controls/toolkit_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = CNamePicker::Kind;

class NamePickerTest : public Orka::Testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ResetDemoModel();
    GetTextureMap().emplace("Tstone", &stone);
    GetTextureMap().emplace("Tbrick", &brick);
    GetMeshMap().emplace("cube", &cube);
    GetCurveMap().emplace("path", &path);
    demo.AddGroup("intro");
    for (const char* file : {"BasicShaders.fx", "glow.FX", "Moon Pulse.mp3", "beat.ogg",
                             "quartz.ksc", "image.jpg", "clip.mp4", "demo.dem"}) {
      std::ofstream(folder.File(file)) << "x";
    }
    std::filesystem::create_directory(folder.File("shaders.fx"));  // a folder: no file
  }
  void TearDown() override {
    GetTextureMap().clear();
    GetMeshMap().clear();
    GetCurveMap().clear();
    ToolkitTest::TearDown();
  }
  std::vector<std::string> Names(Kind kind, const std::string& value = {}) {
    return CNamePicker::NamesFor(kind, value, &demo, folder.Path());
  }

  CTexture stone, brick;
  CMosaMesh cube;
  CCurve path;
  CDemo demo;
  TempFolder folder;
  Orka::Patterns::CVariableDescription<std::string> variable{"textureID", "Tstone"};
  CNamePicker picker;
};

TEST_F(NamePickerTest, TheParameterNameSaysWhatItNames) {
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {
      {"texture", Kind::kTexture},  {"textureID1", Kind::kTexture},
      {"textureA", Kind::kTexture}, {"mesh_id", Kind::kMesh},
      {"meshID2", Kind::kMesh},     {"group_id", Kind::kGroup},
      {"curve", Kind::kCurve},      {"FXFile", Kind::kFile},
      {"FileName", Kind::kFile},    {"filename", Kind::kFile},
      {"Technique", Kind::kNone},   {"object", Kind::kModel},
      {"objects", Kind::kNone},     {"v1", Kind::kNone},
      {"mytexture", Kind::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(CNamePicker::KindOf(c.name), c.kind) << c.name;
}

TEST_F(NamePickerTest, EachKindOffersItsNamesInByteOrder) {
  EXPECT_THAT(Names(Kind::kTexture), ElementsAre("Tbrick", "Tstone"));
  EXPECT_THAT(Names(Kind::kMesh), ElementsAre("cube"));
  EXPECT_THAT(Names(Kind::kCurve), ElementsAre("path"));
  EXPECT_THAT(Names(Kind::kGroup), ElementsAre("intro", "main"));
  EXPECT_THAT(Names(Kind::kNone), IsEmpty());
}

TEST_F(NamePickerTest, FilesOfTheFolderOfTheKindTheValueNames) {
  EXPECT_THAT(Names(Kind::kFile, "BasicShaders.fx"), ElementsAre("BasicShaders.fx", "glow.FX"));
  EXPECT_THAT(Names(Kind::kFile, "Moon Pulse.mp3"), ElementsAre("Moon Pulse.mp3", "beat.ogg"));
  EXPECT_THAT(Names(Kind::kFile, "other.ksc"), ElementsAre("quartz.ksc"));
  EXPECT_THAT(Names(Kind::kFile, "image.jpg"), ElementsAre("clip.mp4", "image.jpg"));
  EXPECT_THAT(Names(Kind::kFile, "noextension"),
              ElementsAre("BasicShaders.fx", "Moon Pulse.mp3", "beat.ogg", "clip.mp4", "demo.dem",
                          "glow.FX", "image.jpg", "quartz.ksc"));
  EXPECT_THAT(CNamePicker::NamesFor(Kind::kFile, "a.fx", &demo, folder.File("missing")), IsEmpty());
}

// The scene source's "object" offers the models of the scene file its
// "filename" names, read through the scene cache; nothing when that file
// is missing or no scene.
TEST_F(NamePickerTest, AnObjectOffersTheModelsOfItsSceneFile) {
  ResetSceneCache();
  Orka::Objects::CScene scene;
  for (const char* name : {"Plane01", "ChamferBox01", "Plane01"}) {
    Orka::Objects::CModel model;
    *model.name = name;
    scene.models->push_back(model);
  }
  {
    std::ofstream file(folder.File("box.ksc"), std::ios::binary);
    ASSERT_TRUE(Orka::WriteAttributedObject(file, scene));
  }
  EXPECT_THAT(CNamePicker::NamesFor(Kind::kModel, "", &demo, folder.Path(), "box.ksc"),
              ElementsAre("ChamferBox01", "Plane01"));
  EXPECT_THAT(CNamePicker::NamesFor(Kind::kModel, "", &demo, folder.Path(), "gone.ksc"), IsEmpty());
  EXPECT_THAT(CNamePicker::NamesFor(Kind::kModel, "", &demo, folder.Path(), ""), IsEmpty());

  // From the parameter list: the scene source's own file name.
  CMeshModifierKSC2Mosa source;
  auto& strings = static_cast<Orka::Patterns::CParametrizableAgregation<std::string>&>(source);
  strings.FindVariable("filename")->SetStoredValue("box.ksc");
  Orka::Patterns::IVariableDescription* object = strings.FindVariable("object");
  picker.OpenFor(object, &demo, folder.Path(), &source);
  ASSERT_TRUE(picker.IsOpen());
  EXPECT_EQ(picker.GetKind(), Kind::kModel);
  EXPECT_THAT(picker.Rows(), ElementsAre("ChamferBox01", "Plane01"))
      << "the default Cylinder01 is on no row: all to choose from";
  picker.OpenFor(object, &demo, folder.Path());
  EXPECT_TRUE(picker.Rows().empty()) << "no owner, no scene file";
  ResetSceneCache();
}

TEST_F(NamePickerTest, TypingNarrowsToTheNamesHoldingTheText) {
  const std::vector<std::string> names = {"Tbrick", "Tstone", "Twall", "cube"};
  EXPECT_EQ(CNamePicker::Matching(names, ""), names);
  EXPECT_EQ(CNamePicker::Matching(names, "Tstone"), names) << "a whole name: all to choose from";
  EXPECT_THAT(CNamePicker::Matching(names, "t"), ElementsAre("Tbrick", "Tstone", "Twall"));
  EXPECT_THAT(CNamePicker::Matching(names, "ST"), ElementsAre("Tstone")) << "case aside";
  EXPECT_EQ(CNamePicker::Matching(names, "zzz"), names) << "nothing held: all of them";
}

TEST_F(NamePickerTest, OpensOnlyForParametersThatNameSomething) {
  picker.Open(&variable, "textureID", "Tstone", &demo, folder.Path());
  ASSERT_TRUE(picker.IsOpen());
  EXPECT_EQ(picker.For(), &variable);
  EXPECT_THAT(picker.Rows(), ElementsAre("Tbrick", "Tstone"));
  picker.Filter("bri");
  EXPECT_THAT(picker.Rows(), ElementsAre("Tbrick"));

  picker.Open(&variable, "Technique", "Specular", &demo, folder.Path());
  EXPECT_FALSE(picker.IsOpen());
  EXPECT_THAT(picker.Rows(), IsEmpty());

  // From the parameter list's variable itself: its name and stored value.
  picker.OpenFor(&variable, &demo, folder.Path());
  EXPECT_TRUE(picker.IsOpen());
  Orka::Patterns::CVariableDescription<float> number{"texture", 1.0f};
  picker.OpenFor(&number, &demo, folder.Path());
  EXPECT_FALSE(picker.IsOpen()) << "no string";
  Orka::Patterns::CVariableDescription<std::string> linked{"texture", "other", "name"};
  picker.OpenFor(&linked, &demo, folder.Path());
  EXPECT_FALSE(picker.IsOpen()) << "a reference";
}

TEST_F(NamePickerTest, RowsArePressedAndLongListsAreCut) {
  for (int i = 0; i < 20; ++i) GetMeshMap().emplace("m" + std::to_string(100 + i), &cube);
  picker.Open(&variable, "meshID", "", &demo, folder.Path());
  ASSERT_EQ(picker.Rows().size(), static_cast<size_t>(CNamePicker::kMaxRows));
  const Orka::Zef::CRect box = picker.Box();
  EXPECT_FLOAT_EQ(box.bottom, CNamePicker::kBottom);
  const float x = (box.left + box.right) / 2;
  const float firstRow = box.top + CNamePicker::kMargin + CNamePicker::kRowHeight / 2;
  EXPECT_EQ(picker.Press(x, firstRow), std::optional<std::string>("cube"));
  EXPECT_EQ(picker.Press(x, firstRow + 2 * CNamePicker::kRowHeight),
            std::optional<std::string>("m101"));
  EXPECT_EQ(picker.Press(x, box.top + 0.002f), std::nullopt) << "the caption";
  EXPECT_EQ(picker.Press(box.right + 0.01f, firstRow), std::nullopt) << "beside the box";
  picker.Filter("m11");
  EXPECT_EQ(picker.Rows().size(), 10u);
  EXPECT_LT(picker.Box().bottom - picker.Box().top, box.bottom - box.top) << "sized to its rows";
  picker.Close();
  EXPECT_EQ(picker.Press(x, firstRow), std::nullopt);
}

TEST_F(NamePickerTest, DrawsItsCaptionAndRowsWithTheValueLit) {
  picker.Open(&variable, "textureID", "Tstone", &demo, folder.Path());
  Device().ClearLog();
  picker.Draw();
  std::vector<std::string> texts;
  for (const auto& call : Device().Texts()) texts.push_back(call.text);
  EXPECT_THAT(texts, ElementsAre("textures", "Tbrick", "Tstone"));
  const auto rects = Orka::Testing::DrawnRects(Device());
  // Frame, face, and the lit row of the value (the second).
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[2].color, Orka::App::kSelectedRowColor);
  const Orka::Zef::CRect box = picker.Box();
  EXPECT_NEAR(rects[2].top, (box.top + CNamePicker::kMargin + CNamePicker::kRowHeight) * 768, 0.01);
}

}  // namespace
}  // namespace Mosa::Testing
