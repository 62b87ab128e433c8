// The parameters each effect declares: names, defaults and order within
// every typed set. The order is that of the parameter blocks in a demo
// document, so a renamed, moved or re-defaulted parameter breaks every
// document saved before; one table lists them all, and each effect is made
// through its builder by class name as a document load makes it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/builder_set.h"
#include "demo/effect.h"
#include "patterns/builder.h"
#include "patterns/vector3.h"
#include "procedural_fixture.h"

namespace Mosa::Testing {
namespace {

using Orka::Math::TVector3;
using Vector = TVector3<float>;

template <class T>
using Declared = std::vector<std::pair<std::string, T>>;

// The stored values of one typed set, in declaration order.
template <class T>
Declared<T> DeclaredIn(Orka::Patterns::CParametrizable& object) {
  Declared<T> declared;
  for (const auto& variable : static_cast<Orka::Patterns::CParametrizableAgregation<T>&>(object).variables)
    declared.emplace_back(variable.GetName(), variable.GetStoredValue());
  return declared;
}

struct Declaration {
  const char* className;
  Declared<float> floats;
  Declared<int> ints;
  Declared<bool> bools;
  Declared<std::string> strings;
  Declared<Vector> vectors;
};

const Declaration kDeclarations[] = {
    {"Mosa::CEffectDrawMesh",
     {},
     {{"parametric_position", 0}},
     {},
     {{"mesh_id", "MyMesh"}},
     {{"position", Vector{0, 0, 0}}, {"yawpitchroll", Vector{0, 0, 0}}}},
    {"Mosa::CEffectDrawGroup", {}, {}, {}, {{"group_id", "KSC_quartz"}}, {}},
    {"Mosa::CEffectFlicker",
     {{"xa1", 0.1f},
      {"ya1", 0.1f},
      {"xa2", 0.9f},
      {"ya2", 0.9f},
      {"xb1", -0.1f},
      {"yb1", -0.1f},
      {"xb2", 1.1f},
      {"yb2", 1.1f},
      {"changetime", 0.1f}},
     {{"textures", 2}},
     {},
     {{"textureA", "null"}, {"textureB", "null"}, {"textureC", "null"}, {"textureD", "null"}},
     {}},
    {"Mosa::CEffectParallax", {{"speed", 1.0f}}, {}, {}, {{"textureID", "null"}}, {}},
    {"Mosa::CEffectFrozenBars", {{"bombo", 0.0f}}, {}, {}, {{"meshID", "KSC_box_ChamferBox01"}}, {}},
    {"Mosa::CEffectParticle",
     {{"size", 5.0f}, {"laps", 5.0f}, {"radius", 1.0f}, {"excentricity", 0.1f}, {"cycle", 1.0f}},
     {{"type", 2}, {"particles", 200}},
     {},
     {{"mesh_id", "KSC_quartz_sting"}},
     {}},
    {"Mosa::CEffectFluidDynamics",
     {{"v1", 1.0f}, {"v2", 1.0f}},
     {},
     {},
     {{"meshID", "KSC_box_ChamferBox01"}},
     {}},
    {"Mosa::CEffectMaze",
     {},
     {},
     {},
     {{"meshID", "KSC_box_box01"},
      {"meshID2", "KSC_box_box01"},
      {"textureID1", "null"},
      {"textureID2", "null"}},
     {}},
};

class ParameterDeclarationTest : public ::testing::TestWithParam<Declaration> {
 protected:
  ParameterDeclarationTest() { ResetSimulationState(); }
  ~ParameterDeclarationTest() override { ResetSimulationState(); }

  Orka::App::CBuilderSet builders;
};

TEST_P(ParameterDeclarationTest, DeclaresItsParametersInDocumentOrderWithTheirDefaults) {
  const Declaration& expected = GetParam();
  EffectPtr effect(Orka::Patterns::IBuilder<IEffect>::CreateByName(expected.className));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(DeclaredIn<float>(*effect), expected.floats);
  EXPECT_EQ(DeclaredIn<int>(*effect), expected.ints);
  EXPECT_EQ(DeclaredIn<bool>(*effect), expected.bools);
  EXPECT_EQ(DeclaredIn<std::string>(*effect), expected.strings);
  EXPECT_EQ(DeclaredIn<Vector>(*effect), expected.vectors);
}

std::string ClassNameOf(const ::testing::TestParamInfo<Declaration>& info) {
  const std::string name = info.param.className;
  return name.substr(name.rfind(':') + 1);
}

INSTANTIATE_TEST_SUITE_P(Effects, ParameterDeclarationTest, ::testing::ValuesIn(kDeclarations),
                         ClassNameOf);

}  // namespace
}  // namespace Mosa::Testing
