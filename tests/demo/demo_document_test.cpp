// The demo document: exact bytes and trace lines, round trips of every kind
// of object, the stops on unknown classes and taken names, and documents
// that end early or hold garbage.
//
// [SECTION] exact form
// [SECTION] round trips
// [SECTION] stops
// [SECTION] damaged documents
// [SECTION] save
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "demo/demo_document.h"
#include "generators/mesh_modifier.h"
#include "generators/mesh_modifier_twist.h"
#include "generators/texture_modifier_ant_invasion.h"
#include "generators/texture_modifier_file.h"
#include "patterns/binary_io.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/held_fifo.h"
#include "tests/support/refused_files.h"

namespace Mosa::Testing {
namespace {

namespace Patterns = Orka::Patterns;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Names of the stack modifiers applied since the fixture started, in order.
std::vector<std::string>& Applied() {
  // The list is static, so it lives on from test to test; the fixture's constructor empties it.
  static std::vector<std::string> applied;
  return applied;
}

// An effect with one parameter of every type.
class CParamEffect : public CEffect<CParamEffect> {
 public:
  // This is the name written before each effect record, and the one the reader looks up to build
  // the object again.
  static constexpr const char* kClassName = "Mosa::CTestParamEffect";
  CParamEffect() {
    // One parameter per type, so that each of the five typed lists in a parameter block has an
    // entry when this effect is written.
    CParametrizableAgregation<float>::AddVariable("v1", 1.0f);
    CParametrizableAgregation<int>::AddVariable("count", 3);
    CParametrizableAgregation<bool>::AddVariable("loop", false);
    CParametrizableAgregation<std::string>::AddVariable("texture", "wood");
    CParametrizableAgregation<Vector3>::AddVariable("pos", Vector3{1.0f, 2.0f, 3.0f});
  }
};

// An effect class whose builder the test can take away.
class CVanishingEffect : public CEffect<CVanishingEffect> {
 public:
  // Its builder is held in an optional by the test that needs it; once that is gone, a record with
  // this name can no longer be read.
  static constexpr const char* kClassName = "Mosa::CVanishingEffect";
};

// A mesh modifier that notes each run under its "tag".
class CTagMeshModifier : public CMeshModifier<CTagMeshModifier> {
 public:
  static constexpr const char* kClassName = "Mosa::CTagMeshModifier";
  CTagMeshModifier() {
    CParametrizableAgregation<std::string>::AddVariable("tag", "");
    CParametrizableAgregation<float>::AddVariable("amount", 0.5f);
  }
  // The input mesh is ignored: the run is noted under the tag and the modifier hands out its own
  // output, so the order of a stack can be read from Applied().
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry*) override {
    Applied().push_back(CParametrizableAgregation<std::string>::GetValue("tag"));
    return &output;
  }
};

// Gives the parameters in the same form they have inside a document, references included, so the
// result serves both for comparing objects and for building records by hand.
std::string ParameterBytes(Patterns::CParametrizable& object) {
  std::ostringstream out;
  object.WriteParameters(out);
  return out.str();
}

// 17 significant digits are enough to tell any two different doubles apart, so equal text means
// equal values.
std::string TextOf(double value) {
  std::ostringstream text;
  text.precision(17);
  text << value;
  return text.str();
}

// Everything a document brings, one line per record, in document order. A
// read that stops must leave a prefix of the whole document's lines.
std::vector<std::string> Records(CDemo& demo) {
  std::vector<std::string> lines;
  // An empty name gives no line. A document cut inside its name therefore adds nothing that the
  // whole document's lines would lack.
  if (!demo.name.empty()) lines.push_back("name " + demo.name);
  for (const auto& group : demo.groups) {
    std::string line = "group " + group->name + " " + TextOf(group->length);
    for (const EffectPtr& effect : group->effects) {
      // The window is stored in single precision.
      line += " | " + effect->GetClassName() + " " + effect->name + " " +
              TextOf(static_cast<float>(effect->start)) + " " +
              TextOf(static_cast<float>(effect->end)) + " " + std::to_string(effect->layer) + " " +
              ParameterBytes(*effect);
    }
    lines.push_back(line);
  }
  for (const auto& [key, op] : GetOperatorMap()) {
    lines.push_back("operator " + key + " " + op->GetClassName() + " " + ParameterBytes(*op));
  }
  // Generic over the modifier list, so meshes and textures share it. Class, parameters and order
  // all enter the text, and a swapped or missing modifier changes the line.
  auto stack = [](const auto& modifiers) {
    std::string text;
    for (const auto& modifier : modifiers) {
      text += " | " + modifier->GetClassName() + " " + ParameterBytes(*modifier);
    }
    return text;
  };
  // Key and name are listed separately, because the document stores both.
  for (const auto& [key, mesh] : GetMeshMap()) {
    lines.push_back("mesh " + key + " " + mesh->name + stack(mesh->modifiers));
  }
  for (const auto& [key, texture] : GetTextureMap()) {
    lines.push_back("texture " + key + " " + texture->name + stack(texture->modifiers));
  }
  for (const auto& [key, curve] : GetCurveMap()) {
    std::string line = "curve " + key;
    for (const Vector3& p : curve->keys) {
      line += " (" + TextOf(p.x) + "," + TextOf(p.y) + "," + TextOf(p.z) + ")";
    }
    line += " " + TextOf(curve->start) + " " + TextOf(curve->end) + " " + TextOf(curve->scale);
    lines.push_back(line);
  }
  return lines;
}

// Objects a document refers to live in global maps and a registry, so the fixture empties these on
// both sides of a test. The helpers fill the maps with plain pointers; the owners are the demo's
// groups and the vectors meshes and textures.
class DemoDocumentTest : public DemoModelFixture {
 protected:
  DemoDocumentTest() {
    ResetDocumentObjects();
    Applied().clear();
  }
  ~DemoDocumentTest() override {
    // The maps may still name the test's own objects.
    GetMeshMap().clear();
    GetTextureMap().clear();
    ResetDocumentObjects();
  }

  std::string Write(const CDemo& demo) {
    std::ostringstream out;
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(WriteDemoDocument(out, demo));
    return out.str();
  }

  // Reads bytes into a fresh demo as a load does: operators and registry
  // emptied first.
  std::unique_ptr<CDemo> Read(const std::string& bytes, bool* result = nullptr) {
    // Without this, names left over from the demo just written would count as taken and stop the
    // read at its first operator.
    GetOperatorMap().clear();
    Patterns::ClearObjects();
    // A fresh demo already holds the group "main", which is what stays when the data ends before
    // the group list.
    auto demo = std::make_unique<CDemo>();
    std::istringstream in(bytes);
    const bool ok = ReadDemoDocument(in, *demo);
    if (result) *result = ok;
    return demo;
  }

  CParamEffect* AddParamEffect(CGroup& group, const std::string& name, double start, double end,
                               int32_t layer) {
    auto* effect = new CParamEffect;
    effect->name = name;
    effect->start = start;
    effect->end = end;
    effect->layer = layer;
    // The group takes ownership, so the returned pointer is valid only as long as the group keeps
    // the effect. The effect is not registered under its name here; the reader does that.
    group.effects.emplace_back(effect);
    return effect;
  }

  CMosaMesh* AddMesh(const std::string& key, const std::vector<std::string>& tags) {
    // The vector holds pointers, so a mesh keeps its address when the vector grows and the pointer
    // in the map stays good until meshes is cleared.
    auto& mesh = meshes.emplace_back(std::make_unique<CMosaMesh>());
    mesh->name = key;
    for (const std::string& tag : tags) {
      auto* modifier = new CTagMeshModifier;
      // The modifier inherits SetValue once per parameter type, so the call has to name the string
      // set to be unambiguous.
      modifier->Patterns::CParametrizableAgregation<std::string>::SetValue("tag", tag);
      mesh->AddModifier(modifier);
    }
    GetMeshMap().emplace(key, mesh.get());
    return mesh.get();
  }

  // Two modifiers of different classes, so that the order and the class names of a texture stack
  // are put to the test along with the file name.
  CTexture* AddTexture(const std::string& key, const std::string& fileName) {
    auto& texture = textures.emplace_back(std::make_unique<CTexture>());
    texture->name = key;
    auto* file = new CTextureModifierFile;
    file->Patterns::CParametrizableAgregation<std::string>::SetValue("filename", fileName);
    texture->AddModifier(file);
    texture->AddModifier(new CTextureModifierAntInvasion);
    GetTextureMap().emplace(key, texture.get());
    return texture.get();
  }

  // A demo with something in every section, made in an order that is not
  // the key order.
  void BuildRichDemo(CDemo& demo) {
    demo.name = "Moon Pulse";
    CGroup* intro = demo.AddGroup("intro");
    // "main" exists already and "intro" comes second. Groups keep this order in the document,
    // unlike the maps, which follow their keys.
    intro->length = 4.0;
    demo.FindGroup("main")->length = 2.5;
    CParamEffect* first = AddParamEffect(*demo.FindGroup("main"), "flash", 0.1, 2.0, 3);
    first->Patterns::CParametrizableAgregation<float>::SetValue("v1", 0.25f);
    // This refers to the operator "zeta", which is made only further down and stored after the
    // groups, so a reference must be accepted before its target exists.
    first->Patterns::CParametrizableAgregation<std::string>::SetReference("texture", "zeta", "sum");
    AddParamEffect(*demo.FindGroup("main"), "bars", 1.0, 1.5, 0);
    CParamEffect* third = AddParamEffect(*intro, "glow", 0.0, 4.0, 7);
    third->Patterns::CParametrizableAgregation<Vector3>::SetValue("pos", Vector3{-1.0f, 0.5f, 9.0f});
    third->Patterns::CParametrizableAgregation<bool>::SetValue("loop", true);

    for (const char* name : {"zeta", "alpha", "mid"}) {
      IMosaModifier* op = CreateOperator(CModifierOperate::kClassName, name);
      ASSERT_NE(op, nullptr);
      // The first letter's code serves as a value that differs per operator: 122, 97 and 109.
      op->Patterns::CParametrizableAgregation<float>::SetValue("fop1", static_cast<float>(name[0]));
    }
    // mid.fop2 follows alpha.sum, which is 97 from alpha's fop1. Read back, mid's "sub" must then
    // be 109 - 97 = 12, which a lost reference would not give.
    GetOperatorMap()["mid"]->Patterns::CParametrizableAgregation<float>::SetReference("fop2", "alpha",
                                                                            "sum");

    AddMesh("wave", {"w1", "w2", "w3"});
    AddMesh("box", {"b1"});
    AddTexture("wood", "wood.png");
    AddTexture("sky", "sky.jpg");

    // Made before "aa" so that creation order and key order differ; their point counts, 2 and 1,
    // differ as well.
    CCurve* late = CreateCurve("zz");
    late->keys = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    late->start = 1.0;
    late->end = 3.0;
    late->scale = 2.0f;
    CreateCurve("aa")->keys = {{0.25f, 0.75f, 0.0f}};
  }

  // A class can be read from a document only while its builder exists. As members these last for
  // the whole test, including the reads.
  Patterns::CBuilder<IEffect, CParamEffect> paramBuilder;
  Patterns::CBuilder<IMeshModifier, CTagMeshModifier> tagBuilder;
  Patterns::CBuilder<IMeshModifier, CMeshModifierTwist> twistBuilder;
  Patterns::CBuilder<ITextureModifier, CTextureModifierFile> fileBuilder;
  Patterns::CBuilder<ITextureModifier, CTextureModifierAntInvasion> antBuilder;
  // These own the objects behind the plain pointers in the mesh and texture maps. Clearing a
  // vector destroys its objects and so makes room for the ones a read brings.
  std::vector<std::unique_ptr<CMosaMesh>> meshes;
  std::vector<std::unique_ptr<CTexture>> textures;
};

// A byte string built field by field, for documents the writer would never
// make.
class Bytes {
 public:
  Bytes& U32(uint32_t value) {
    Patterns::WriteU32(out_, value);
    return *this;
  }
  // A counted string is its length in four bytes followed by the characters, without a closing
  // zero: "main" takes eight bytes.
  Bytes& Text(const std::string& text) {
    Patterns::WriteCountedString(out_, text);
    return *this;
  }
  Bytes& F32(float value) {
    Patterns::WriteFloat(out_, value);
    return *this;
  }
  Bytes& F64(double value) {
    Patterns::WriteDouble(out_, value);
    return *this;
  }
  // Five zero counts, one for each parameter type, make a complete block without parameters.
  Bytes& EmptyParameters() { return U32(0).U32(0).U32(0).U32(0).U32(0); }
  Bytes& Raw(const std::string& bytes) {
    out_ << bytes;
    return *this;
  }
  std::string Get() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

//-----------------------------------------------------------------------------
// [SECTION] exact form
//-----------------------------------------------------------------------------

TEST_F(DemoDocumentTest, ANewDemoIsFiftyFourBytesAndTwoTraceLines) {
  // In order: an empty name, one group with its class, name, length (60.0 as a double) and effect
  // count, then four zero counts for operators, meshes, textures and curves: 4 + 4 + 10 + 8 + 8 +
  // 4 + 16 = 54 bytes.
  CDemo demo;
  const std::string bytes = Write(demo);
  // The length is passed along because the literal holds zero bytes; without it the string would
  // end at the first one and be empty.
  const std::string expected = std::string("\0\0\0\0" "\x01\0\0\0" "\x06\0\0\0" "CGroup"
                                           "\x04\0\0\0" "main" "\0\0\0\0\0\0\x4E\x40"
                                           "\0\0\0\0" "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 54);
  EXPECT_EQ(bytes, expected);
  EXPECT_THAT(services.debugOutput.printed,
              ElementsAre("RD array of pointers of type class Mosa::CGroup(1)\n\n",
                          "RD array of pointers of type class Mosa::IEffect(0)\n\n"));
}

TEST_F(DemoDocumentTest, EffectRecordsStoreTheWindowInSinglePrecision) {
  CDemo demo;
  AddParamEffect(*demo.FindGroup("main"), "e", 0.1, 2.0, -2);
  const std::string bytes = Write(demo);
  // name, count, "CGroup", "main", length, effect count, then the record.
  const std::string record = bytes.substr(4 + 4 + 10 + 8 + 8 + 4);
  // The layer is written as 32 bits in two's complement, so -2 appears as 0xFFFFFFFE.
  const std::string head = Bytes()
                               .Text(CParamEffect::kClassName)
                               .Text("e")
                               .F32(0.1f)
                               .F32(2.0f)
                               .U32(0xFFFFFFFE)
                               .Get();
  // Only the head is compared, as the parameter block follows it in the record.
  EXPECT_EQ(record.substr(0, head.size()), head);

  auto read = Read(bytes);
  const IEffect& effect = *read->FindGroup("main")->effects.at(0);
  // 0.1 has no exact float, so the nearest one comes back widened to a double, while 2.0 survives
  // unchanged.
  EXPECT_EQ(effect.start, 0.10000000149011612);
  EXPECT_EQ(effect.end, 2.0);
  EXPECT_EQ(effect.layer, -2);
}

//-----------------------------------------------------------------------------
// [SECTION] round trips
//-----------------------------------------------------------------------------

TEST_F(DemoDocumentTest, EveryKindOfObjectComesBackAndWritesTheSameBytes) {
  CDemo demo;
  BuildRichDemo(demo);
  // Taken before anything is destroyed; this is what the demo read back is measured against.
  const std::vector<std::string> before = Records(demo);
  const std::string bytes = Write(demo);
  // The trace lines of the writing are put aside and the output emptied, so that the reading can
  // be checked to print the same lines.
  const std::vector<std::string> written = services.debugOutput.printed;
  services.debugOutput.printed.clear();

  // Operators, meshes, textures and curves follow key order in the file,
  // whatever order they were made in.
  auto at = [&](const std::string& a, const std::string& b) {
    // Searching for two counted strings in a row finds a record's head and not some other mention
    // of the name: class and name for an operator, key and name for a mesh or texture.
    const size_t position = bytes.find(Bytes().Text(a).Text(b).Get());
    EXPECT_NE(position, std::string::npos) << a << " " << b;
    return position;
  };
  const std::string op = CModifierOperate::kClassName;
  EXPECT_LT(at(op, "alpha"), at(op, "mid"));
  EXPECT_LT(at(op, "mid"), at(op, "zeta"));
  EXPECT_LT(at("box", "box"), at("wave", "wave"));
  EXPECT_LT(at("wave", "wave"), at("sky", "sky"));
  EXPECT_LT(at("sky", "sky"), at("wood", "wood"));
  // A curve record has no class or second name, so its key is looked up together with the point
  // count that follows it.
  const size_t aa = bytes.find(Bytes().Text("aa").U32(1).Get());
  const size_t zz = bytes.find(Bytes().Text("zz").U32(2).Get());
  EXPECT_NE(aa, std::string::npos);
  EXPECT_LT(aa, zz);
  EXPECT_NE(zz, std::string::npos);

  // The originals have to be gone before the read. Otherwise Records() could list them and pass
  // although the document brought nothing.
  meshes.clear();
  textures.clear();
  ResetOperators();
  ResetCurves();
  bool ok = false;
  auto read = Read(bytes, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Records(*read), before);
  EXPECT_EQ(services.debugOutput.printed, written);

  ASSERT_EQ(read->groups.size(), 2u);
  EXPECT_EQ(read->groups[0]->name, "main");
  EXPECT_EQ(read->groups[1]->name, "intro");
  EXPECT_EQ(read->groups[0]->effects[0]->start, 0.10000000149011612);
  // Effects and operators are registered under their names; curves are
  // registered by the load, not the reader.
  EXPECT_EQ(Patterns::FindObject("flash"), read->groups[0]->effects[0].get());
  EXPECT_EQ(Patterns::FindObject("mid"), GetOperatorMap().at("mid"));
  EXPECT_EQ(Patterns::FindObject("zz"), nullptr);
  // The reference survives and resolves: mid.fop2 follows alpha.sum.
  EXPECT_FLOAT_EQ(GetOperatorMap().at("mid")->Patterns::CParametrizableAgregation<float>::GetValue("sub"),
                  static_cast<float>('m') - static_cast<float>('a'));
  EXPECT_EQ(GetTextureMap().at("wood")->name, "wood");

  // Writing what was read gives the same bytes, so saving a loaded demo again changes nothing, the
  // rounded effect times included.
  EXPECT_EQ(Write(*read), bytes);
}

TEST_F(DemoDocumentTest, MeshStacksKeepTheirOrderAndRunOnceDuringTheLoad) {
  AddMesh("m", {"first", "second", "third"});
  TempFolder folder;
  CDemo demo;
  ASSERT_TRUE(SaveDemo(folder.File("demo.dem"), demo));
  meshes.clear();
  // Emptied after the save, so that the list holds the runs of the load alone.
  Applied().clear();

  auto loaded = LoadDemo(folder.File("demo.dem"));
  CMosaMesh* mesh = GetMeshMap().at("m");
  ASSERT_EQ(mesh->modifiers.size(), 3u);
  // Evaluated by the reader; the preparation finds the stack's results
  // already made this frame.
  EXPECT_THAT(Applied(), ElementsAre("first", "second", "third"));
  // After a run the mesh shows the output of the last modifier in its stack.
  EXPECT_EQ(mesh->current, &mesh->modifiers[2]->output);
}

TEST_F(DemoDocumentTest, TheLoadRegistersCurvesAndPreparesTheDemo) {
  TempFolder folder;
  {
    // The scope ends the written demo with its effects before the load, and the curve is reset
    // after it, so what the checks find comes from the file.
    CDemo demo;
    CGroup* other = demo.AddGroup("other");
    AddLoggingEffect(*demo.FindGroup("main"), "a", 0.0, 1.0);
    AddLoggingEffect(*other, "b", 0.0, 1.0);
    CreateCurve("path")->keys = {{0.5f, 0.5f, 0.0f}};
    ASSERT_TRUE(SaveDemo(folder.File("demo.dem"), demo));
  }
  ResetCurves();
  // Dropped here so the expected entries start with the load. The entries without a name before
  // the dot show that an effect is initialised before its name is set.
  log.clear();

  auto loaded = LoadDemo(folder.File("demo.dem"));
  EXPECT_EQ(Patterns::FindObject("path"), GetCurveMap().at("path"));
  // Created (Init, OnResetDevice) as read, then activated by the
  // preparation, group by group.
  EXPECT_THAT(log, ElementsAre(".Init", ".OnResetDevice", ".Init", ".OnResetDevice", "a.Activate",
                               "b.Activate"));
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

//-----------------------------------------------------------------------------
// [SECTION] stops
//-----------------------------------------------------------------------------

TEST_F(DemoDocumentTest, AnUnknownEffectClassKeepsTheGroupsBeforeItAndSkipsTheRest) {
  std::string bytes;
  {
    // The optional gives the builder a shorter life than the fixture's own. The bytes are made
    // while it exists, and when the block ends the class is unknown to the reader.
    std::optional<Patterns::CBuilder<IEffect, CVanishingEffect>> vanishing(std::in_place);
    CDemo demo;
    AddParamEffect(*demo.FindGroup("main"), "kept", 0.0, 1.0, 0);
    // The unknown effect comes after a readable one and is followed by a third group and one
    // object of each other kind, so the test sees both what is dropped before the stop and what is
    // never reached.
    CGroup* second = demo.AddGroup("second");
    AddParamEffect(*second, "before", 0.0, 1.0, 0);
    auto* gone = new CVanishingEffect;
    gone->name = "gone";
    second->effects.emplace_back(gone);
    demo.AddGroup("third");
    CreateOperator(CModifierOperate::kClassName, "op");
    AddMesh("mesh", {"t"});
    AddTexture("tex", "a.png");
    CreateCurve("curve");
    bytes = Write(demo);
  }
  meshes.clear();
  textures.clear();
  ResetOperators();
  ResetCurves();

  bool ok = true;
  auto read = Read(bytes, &ok);
  EXPECT_FALSE(ok);
  // A group is listed only once it has been read whole, so "second" is missing although its first
  // effect was fine.
  ASSERT_EQ(read->groups.size(), 1u);
  EXPECT_EQ(read->groups[0]->name, "main");
  EXPECT_THAT(services.messageBoxes.shown,
              ElementsAre(Orka::Platform::ShownMessageBox{
                  "ieffect invalid type: Mosa::CVanishingEffect", "error"}));
  // The stop ends the whole read: a record carries no total size, so after an unknown class
  // nothing tells where the next one starts.
  EXPECT_THAT(GetOperatorMap(), IsEmpty());
  EXPECT_THAT(GetMeshMap(), IsEmpty());
  EXPECT_THAT(GetTextureMap(), IsEmpty());
  EXPECT_THAT(GetCurveMap(), IsEmpty());
  // The effect the stopped group read whole stays registered, outside the
  // groups.
  EXPECT_NE(Patterns::FindObject("kept"), nullptr);
  // The demo keeps such effects in a list of their own, which gives the registry entry an owner
  // for as long as the demo lives.
  ASSERT_EQ(read->unlistedEffects.size(), 1u);
  EXPECT_EQ(Patterns::FindObject("before"), read->unlistedEffects[0].get());
}

// A reference to an effect of a group that stopped still resolves: the
// effect was registered as its record was read, and lives as long as the
// demo although no group lists it.
TEST_F(DemoDocumentTest, AReferenceToAnEffectOfADroppedGroupKeepsWorking) {
  // Used only to produce parameter blocks with the right contents; the objects under test are the
  // ones built from the bytes.
  CParamEffect reader, target;
  reader.Patterns::CParametrizableAgregation<float>::SetReference("v1", "target", "v1");
  target.Patterns::CParametrizableAgregation<float>::SetValue("v1", 0.75f);
  const std::string bytes = Bytes()
                                .Text("")
                                .U32(2)
                                .Text("CGroup").Text("main").F64(10.0).U32(1)
                                .Text(CParamEffect::kClassName).Text("reader")
                                .F32(0.0f).F32(10.0f).U32(0).Raw(ParameterBytes(reader))
                                .Text("CGroup").Text("dropped").F64(5.0).U32(2)
                                .Text(CParamEffect::kClassName).Text("target")
                                .F32(0.0f).F32(5.0f).U32(0).Raw(ParameterBytes(target))
                                .Text("Mosa::CNoSuchEffect")
                                .Get();
  bool ok = true;
  auto read = Read(bytes, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(read->groups.size(), 1u);
  ASSERT_EQ(read->groups[0]->effects.size(), 1u);
  IEffect& readerRead = *read->groups[0]->effects[0];
  // 0.75 comes from the target. The value resolves at the time of this call, long after the group
  // holding the target was dropped.
  EXPECT_EQ(readerRead.Patterns::CParametrizableAgregation<float>::GetValue("v1"), 0.75f);
  EXPECT_THAT(services.messageBoxes.shown,
              ElementsAre(Orka::Platform::ShownMessageBox{
                  "ieffect invalid type: Mosa::CNoSuchEffect", "error"}));
  // ReadDemoDocument itself shows the box but prints no line about the stop, and the lookup of the
  // target has not complained either.
  EXPECT_THAT(services.debugOutput.debug, IsEmpty());

  // It leaves the registry with the demo.
  read.reset();
  EXPECT_EQ(Patterns::FindObject("target"), nullptr);
}

TEST_F(DemoDocumentTest, ATakenOperatorNameStopsAtTheSecondRecord) {
  CDemo demo;
  CreateOperator(CModifierOperate::kClassName, "opA")
      ->Patterns::CParametrizableAgregation<float>::SetValue("fop1", 5.0f);
  CreateOperator(CModifierOperate::kClassName, "opB");
  CreateCurve("curve");
  std::string bytes = Write(demo);
  const size_t second = bytes.find("opB");
  ASSERT_NE(second, std::string::npos);
  // The new name is as long as the old one, so the length before it stays right and the taken name
  // is the only thing wrong with the document.
  bytes.replace(second, 3, "opA");
  ResetOperators();
  ResetCurves();

  bool ok = true;
  auto read = Read(bytes, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(GetOperatorMap().size(), 1u);
  IMosaModifier* kept = GetOperatorMap().at("opA");
  // The first operator keeps its value and its place in the registry; the second one with that
  // name must not replace either.
  EXPECT_EQ(kept->Patterns::CParametrizableAgregation<float>::GetValue("fop1"), 5.0f);
  EXPECT_EQ(Patterns::FindObject("opA"), kept);
  EXPECT_THAT(GetCurveMap(), IsEmpty());
  EXPECT_EQ(read->groups.size(), 1u);
  // Unlike an unknown effect class, a taken name shows no message box.
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

TEST_F(DemoDocumentTest, AMissingFileIsReportedAndLeavesAFreshDemo) {
  TempFolder folder;
  auto demo = LoadDemo(folder.File("nothing.dem"));
  EXPECT_THAT(services.messageBoxes.shown,
              ElementsAre(Orka::Platform::ShownMessageBox{"File doesn't exist", "error"}));
  // The box names no file: the debug output does.
  EXPECT_THAT(services.debugOutput.debug,
              ElementsAre("ERROR: document " + folder.File("nothing.dem") +
                          " cannot be opened: No such file or directory\n"));
  // A failed load still returns a usable demo, with one group "main" of 60 seconds.
  ASSERT_EQ(demo->groups.size(), 1u);
  EXPECT_EQ(demo->groups[0]->name, "main");
  EXPECT_EQ(demo->groups[0]->length, 60.0);
}

// A folder, a device or a FIFO is no document: reported as a missing file,
// never read (a FIFO could block the load, a device never end). The FIFO
// holds a whole document, so a load that reads it anyway would take its
// name and show no message.
TEST_F(DemoDocumentTest, OnlyARegularFileIsLoaded) {
  TempFolder folder;
  CDemo named;
  named.name = "from the pipe";
  // The FIFO is held open and already filled, so a load that opened it by mistake would find data
  // instead of waiting, and the test would fail rather than hang.
  HeldFifo fifo(folder.File("pipe.dem"));
  ASSERT_TRUE(fifo.IsOpen());
  ASSERT_TRUE(fifo.Write(Write(named)));
  for (const std::string& path : {folder.Path(), std::string("/dev/null"), fifo.Path()}) {
    SCOPED_TRACE(path);
    // The recorded boxes add up over the loads of a test, so each path starts from an empty list.
    services.messageBoxes.shown.clear();
    auto demo = LoadDemo(path);
    EXPECT_THAT(services.messageBoxes.shown,
                ElementsAre(Orka::Platform::ShownMessageBox{"File doesn't exist", "error"}));
    EXPECT_TRUE(demo->name.empty());
    ASSERT_EQ(demo->groups.size(), 1u);
    EXPECT_EQ(demo->groups[0]->name, "main");
  }
}

// The reason for each refusal goes to the debug output before the box: a
// FIFO holding a whole document, a device, and a file too large to be one.
TEST_F(DemoDocumentTest, ARefusedDocumentSaysWhyOnTheDebugOutput) {
  TempFolder folder;
  CDemo named;
  named.name = "from the pipe";
  // The cases come with their paths and the exact line each should print, so this loop only has to
  // compare.
  Mosa::Testing::RefusedFiles refused(folder.Path(), ".dem", Write(named), kDocumentFile,
                                      "/dev/zero");
  ASSERT_TRUE(refused.Ready());
  for (const Mosa::Testing::RefusedFile& c : refused.Cases()) {
    SCOPED_TRACE(c.name);
    services.messageBoxes.shown.clear();
    services.debugOutput.debug.clear();
    auto demo = LoadDemo(c.path);
    EXPECT_THAT(services.debugOutput.debug, ElementsAre(c.line));
    EXPECT_THAT(services.messageBoxes.shown,
                ElementsAre(Orka::Platform::ShownMessageBox{"File doesn't exist", "error"}));
    EXPECT_TRUE(demo->name.empty());
  }
}

//-----------------------------------------------------------------------------
// [SECTION] damaged documents
//-----------------------------------------------------------------------------

// A load that stops early says so on the debug output: the file, the
// record it stopped in and where that record starts, why, and what stays.
TEST_F(DemoDocumentTest, ADocumentThatStopsEarlySaysWhereWhyAndWhatItKept) {
  CDemo demo;
  AddParamEffect(*demo.FindGroup("main"), "kept", 0.0, 1.0, 0);
  CreateOperator(CModifierOperate::kClassName, "opA");
  CreateOperator(CModifierOperate::kClassName, "opB");
  const std::string bytes = Write(demo);
  ResetOperators();
  // The second operator record starts with its class name's length.
  const size_t secondOperator =
      bytes.find(CModifierOperate::kClassName, bytes.find(CModifierOperate::kClassName) + 1) - 4;
  // Changes the first place where the text occurs. Each replacement has the length of the original
  // ("CTestParamEffect" and "CTestNoneSuchOne" have 16 letters), which keeps the stored lengths
  // valid.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = bytes;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  // A record starts with the length of its class name, so its position is four bytes before the
  // name itself.
  const std::string effectRecord = std::to_string(bytes.find(CParamEffect::kClassName) - 4);
  struct Case {
    std::string name, bytes, stop;
  };
  // The counts name only complete records. In the last case even the group "main" is missing,
  // since its first effect stopped it, and therefore 0 groups are kept. Positions count from the
  // start of the file, objects from 1.
  const Case cases[] = {
      {"cut", bytes.substr(0, secondOperator + 30),
       "operators, operator 2 (the record at byte " + std::to_string(secondOperator) +
           "): the data ends inside it; kept 1 group with 1 effect, 1 operator, 0 meshes, "
           "0 textures, 0 curves"},
      {"taken", replaced("opB", "opA"),
       "operators, operator 2 \"opA\" (the record at byte " + std::to_string(secondOperator) +
           "): the name is taken by an operator read before; kept 1 group with 1 effect, "
           "1 operator, 0 meshes, 0 textures, 0 curves"},
      {"unknown", replaced("CTestParamEffect", "CTestNoneSuchOne"),
       "groups, group 1 \"main\", effect 1 (the record at byte " + effectRecord +
           "): no effect class \"Mosa::CTestNoneSuchOne\"; kept 0 groups with 0 effects, "
           "0 operators, 0 meshes, 0 textures, 0 curves"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOperators();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the load opens it.
    std::ofstream(folder.File(c.name + ".dem"), std::ios::binary) << c.bytes;
    services.debugOutput.debug.clear();
    auto loaded = LoadDemo(folder.File(c.name + ".dem"));
    EXPECT_THAT(services.debugOutput.debug,
                ElementsAre("ERROR: document " + folder.File(c.name + ".dem") +
                            " stops early in " + c.stop + "\n"));
  }
  ResetOperators();
}

// Reads each prefix of a rich document, from no bytes to all of them. The records that arrive must
// be the first ones of the whole document, unchanged, and a longer prefix must not give fewer.
TEST_F(DemoDocumentTest, EveryCutOfADocumentKeepsOnlyWholeRecords) {
  CDemo demo;
  BuildRichDemo(demo);
  const std::string bytes = Write(demo);
  const std::vector<std::string> whole = Records(demo);
  meshes.clear();
  textures.clear();
  ResetOperators();
  ResetCurves();

  size_t lastCount = 0;
  // The last round is the whole document, the one cut that must succeed.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
    ResetOperators();
    ResetCurves();
    ResetDocumentObjects();
    bool ok = false;
    auto read = Read(bytes.substr(0, cut), &ok);
    EXPECT_EQ(ok, cut == bytes.size());
    std::vector<std::string> records = Records(*read);
    // A cut before the group list is read leaves the fresh demo's "main".
    if (read->groups.size() == 1 && read->groups[0]->name == "main" &&
        read->groups[0]->effects.empty() && read->groups[0]->length == 60.0) {
      // The rich demo gives "main" a length of 2.5 and effects, so this line can only stem from
      // the fresh demo. It is no part of the document and would break the prefix comparison.
      std::erase(records, "group main 60");
    }
    ASSERT_LE(records.size(), whole.size());
    // Compares with the start of the full list. A half-read record, or a later one kept after a
    // stop, would differ here; the size check before it keeps the comparison inside the list.
    EXPECT_TRUE(std::equal(records.begin(), records.end(), whole.begin()));
    EXPECT_GE(records.size(), lastCount);
    lastCount = records.size();
    // Only objects the demo or the operator map hold are registered.
    for (const auto& [name, object] : Patterns::RegisteredObjects()) {
      // Both name and object must match: an entry under a known name that points to some other
      // object would be one nobody owns.
      bool held = GetOperatorMap().count(name) && GetOperatorMap().at(name) == object;
      for (const auto& group : read->groups) {
        for (const EffectPtr& effect : group->effects) held = held || effect.get() == object;
      }
      for (const EffectPtr& effect : read->unlistedEffects) held = held || effect.get() == object;
      EXPECT_TRUE(held) << name;
    }
    // One failure ends the loop, because a fault would otherwise repeat at nearly every later cut
    // and flood the output.
    if (::testing::Test::HasFailure()) break;
  }
  // Guards against a test that passes on empty lists: by the end all records must have arrived.
  EXPECT_EQ(lastCount, whole.size());
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

struct DamagedCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> records;  // what stays, as Records() gives it
};

TEST_F(DemoDocumentTest, CorruptCountsAndLengthsStopAtTheEndOfTheData) {
  const std::string group = Bytes().Text("CGroup").Text("g").F64(1.0).U32(0).Get();
  // Three zero counts that stand for the sections after the meshes and, once more than needed,
  // make sure the case stops at the unknown class and not for lack of data.
  const std::string noSections = Bytes().U32(0).U32(0).U32(0).Get();
  // Counts are far beyond the data, and a reader that reserved room for them first would ask for
  // gigabytes: 0x40000000 points of 12 bytes even wrap to 0 in 32 bits. Once the group list is
  // being read the fresh "main" is gone, so a broken first group leaves no record at all.
  const DamagedCase cases[] = {
      {"name longer than the data", Bytes().U32(0x7FFFFFF0).Raw("abc").Get(), {"group main 60"}},
      {"group count larger than the data", Bytes().Text("n").U32(0xFFFFFFFF).Raw(group).Get(),
       {"name n", "group g 1"}},
      {"effect count larger than the data",
       Bytes().Text("").U32(1).Text("CGroup").Text("g").F64(1.0).U32(0x10000000).Get(), {}},
      {"effect class name past the end",
       Bytes().Text("").U32(1).Text("CGroup").Text("g").F64(1.0).U32(1).U32(1000).Raw("Mosa").Get(),
       {}},
      {"parameter count larger than the data",
       Bytes()
           .Text("")
           .U32(1)
           .Text("CGroup")
           .Text("g")
           .F64(1.0)
           .U32(1)
           .Text(CParamEffect::kClassName)
           .Text("e")
           .F32(0)
           .F32(1)
           .U32(0)
           .U32(0xFFFFFFFF)
           .Get(),
       {}},
      {"operator count larger than the data",
       Bytes().Text("").U32(1).Raw(group).U32(0x7FFFFFFF).Text(CModifierOperate::kClassName).Get(),
       {"group g 1"}},
      {"modifier count larger than the data",
       Bytes().Text("").U32(0).U32(0).U32(1).Text("m").Text("m").U32(0xFFFFFFFF).Get(), {}},
      {"unknown mesh modifier class",
       Bytes().Text("").U32(0).U32(0).U32(1).Text("m").Text("m").U32(1).Text("Mosa::CNoSuch")
           .EmptyParameters().Raw(noSections).Get(),
       {}},
      {"point count larger than the data",
       Bytes().Text("").U32(0).U32(0).U32(0).U32(0).U32(1).Text("c").U32(0x40000000)
           .F32(0).F32(0).F32(0).Get(),
       {}},
      {"curve without its time range",
       Bytes().Text("").U32(0).U32(0).U32(0).U32(0).U32(1).Text("c").U32(0).F64(0.0).Get(), {}},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetOperators();
    ResetCurves();
    ResetDocumentObjects();
    // Starts as true so that the check fails unless the read really reports its stop.
    bool ok = true;
    auto read = Read(c.bytes, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Records(*read), c.records);
  }
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

// Overwrites a few bytes of a valid document and reads the result. There is no expected outcome
// beyond coming back, so crashes and endless loops are what it finds.
TEST_F(DemoDocumentTest, GarbageNeverCrashesTheReader) {
  CDemo demo;
  BuildRichDemo(demo);
  const std::string bytes = Write(demo);
  // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = bytes;
    // One to eight bytes per round, few enough that much of the document stays readable and the
    // reader gets deep into it.
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int flip = 0; flip < flips; ++flip) {
      damaged[random() % damaged.size()] = static_cast<char>(random());
    }
    ResetOperators();
    ResetCurves();
    ResetDocumentObjects();
    Read(damaged);
  }
  SUCCEED();
}

TEST_F(DemoDocumentTest, EveryFileOfTheFuzzCorpusReads) {
  const std::filesystem::path corpus = std::filesystem::path(MOSA_SOURCE_DIR) / "fuzz/corpus/document";
  // The iteration below throws if the folder is missing, so the test stops here with a clear
  // failure instead.
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    ResetOperators();
    ResetCurves();
    ResetDocumentObjects();
    Read(bytes.str());
    ++files;
  }
  // An empty folder would otherwise pass without a single file having been read.
  EXPECT_GT(files, 0);
}

//-----------------------------------------------------------------------------
// [SECTION] save
//-----------------------------------------------------------------------------

TEST_F(DemoDocumentTest, SavingReplacesTheFileWhole) {
  TempFolder folder;
  const std::string path = folder.File("demo.dem");
  // Longer or shorter, the old content must vanish entirely: the comparison below is on the
  // complete file.
  std::ofstream(path, std::ios::binary) << "an older document";
  CDemo demo;
  demo.name = "new";
  ASSERT_TRUE(SaveDemo(path, demo));
  std::ifstream file(path, std::ios::binary);
  std::stringstream saved;
  saved << file.rdbuf();
  EXPECT_EQ(saved.str(), Write(demo));
  // The save writes to this neighbouring name first, and it must be gone once the document is in
  // place.
  EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
}

// A link left where the save writes its partial file is removed, not
// followed: the file it points to stays as it was.
TEST_F(DemoDocumentTest, SavingNeverWritesThroughALinkAtItsPartialFile) {
  TempFolder folder;
  const std::string path = folder.File("demo.dem");
  const std::string other = folder.File("other.txt");
  std::ofstream(other, std::ios::binary) << "not a document";
  // A save that opened this name for writing would follow the link and overwrite other.txt.
  std::filesystem::create_symlink(other, path + ".saving");
  CDemo demo;
  ASSERT_TRUE(SaveDemo(path, demo));
  std::stringstream kept, saved;
  kept << std::ifstream(other, std::ios::binary).rdbuf();
  saved << std::ifstream(path, std::ios::binary).rdbuf();
  EXPECT_EQ(kept.str(), "not a document");
  EXPECT_EQ(saved.str(), Write(demo));
  // Had the link itself been moved into place, the document would read correctly but still be a
  // link to the other file.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  // symlink_status looks at the link and not at its target, so a link left behind is found even if
  // it points to nothing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".saving")));
}

// A save that cannot finish returns false and shows no message box, so telling the user is left to
// the caller.
TEST_F(DemoDocumentTest, AFailedSaveKeepsWhatWasThere) {
  TempFolder folder;
  CDemo demo;
  // No such folder: nothing is written, nothing reported.
  EXPECT_FALSE(SaveDemo(folder.File("missing/demo.dem"), demo));
  // A folder in the way stays a folder, and no partial file is left.
  std::filesystem::create_directory(folder.File("taken.dem"));
  // Here the partial file can be written, as its folder exists, but it cannot take the place of a
  // folder; the save then has to clean up after itself.
  EXPECT_FALSE(SaveDemo(folder.File("taken.dem"), demo));
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("taken.dem")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("taken.dem.saving")));
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
}

}  // namespace
}  // namespace Mosa::Testing
