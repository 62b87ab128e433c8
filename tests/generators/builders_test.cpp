// The texture- and mesh-modifier builders made at process entry: their
// order, the class names the objects report, and each kind's parameters
// with their defaults, in declaration order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/builder_set.h"
#include "generators/mesh_modifier.h"
#include "generators/texture_modifier.h"
#include "patterns/builder.h"

namespace generators_test {
namespace {

// Checks the registries behind IBuilder<I> through their public calls. One helper compares the
// whole list of registered names, makes an object by each name and asks it for its class name; the
// other turns one typed parameter set into text, so that names, defaults and order are compared
// together. Both tests make a CBuilderSet before their first lookup, and unique_ptr owns the
// objects made.
template <class I>
void ExpectRoundTrip(const std::vector<std::string>& names) {
  EXPECT_EQ(Orka::Patterns::IBuilder<I>::RegisteredNames(), names);
  for (const std::string& name : names) {
    std::unique_ptr<I> made(Orka::Patterns::IBuilder<I>::CreateByName(name));
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->GetClassName(), name);
  }
  // The lookup needs the Mosa:: prefix: the bare class name finds nothing, even under the mesh
  // interface, where the prefixed name is registered.
  EXPECT_EQ(Orka::Patterns::IBuilder<I>::CreateByName("CMeshModifierTwist"), nullptr);
}

// "name=value" for every parameter of one typed set, in order.
template <class T, class I>
std::vector<std::string> Parameters(I& object) {
  std::vector<std::string> out;
  // An object carries one parameter set per value type, and each has its own list called
  // variables, so the base class is spelled out to pick the list for T.
  for (const auto& variable : object.Orka::Patterns::template CParametrizableAgregation<T>::variables) {
    std::string value;
    // Chosen at compile time because std::to_string takes no std::string. It writes floats with
    // six decimals, so 0.5 reads "offset=0.500000", while an int 0 reads "mode=0".
    if constexpr (std::is_same_v<T, std::string>)
      value = variable.GetValue();
    else
      value = std::to_string(variable.GetValue());
    out.push_back(variable.GetName() + "=" + value);
  }
  return out;
}

TEST(GeneratorBuildersTest, AreMadeInOrderAndRecreateTheirOwnClasses) {
  Orka::App::CBuilderSet builders;
  ExpectRoundTrip<Mosa::ITextureModifier>(
      {"Mosa::CTextureModifierEmptyTexture", "Mosa::CTextureModifierFile",
       "Mosa::CTextureModifierAntInvasion", "Mosa::CTextureModifierRenderTarget"});
  ExpectRoundTrip<Mosa::IMeshModifier>(
      {"Mosa::CMeshModifierKSC2Mosa", "Mosa::CMeshModifierDeform", "Mosa::CMeshModifierTwist",
       "Mosa::CMeshModifierWave", "Mosa::CMeshModifierMarchinCubes"});
}

TEST(GeneratorBuildersTest, EveryKindDeclaresItsParametersInOrder) {
  Orka::App::CBuilderSet builders;
  struct Case {
    std::string className;
    std::vector<std::string> floats, ints, strings;
  };
  // An empty list means the kind declares no parameter of that type. Lists are compared whole, so
  // a parameter added, dropped or moved fails as surely as a changed default.
  const std::vector<Case> cases = {
      {"Mosa::CMeshModifierKSC2Mosa", {}, {}, {"filename=quartz.ksc", "object=Cylinder01"}},
      {"Mosa::CMeshModifierDeform", {"noise=1.000000"}, {}, {}},
      {"Mosa::CMeshModifierTwist",
       {"anglespeed=1.000000", "speed=1.000000", "size=1.000000", "offset=0.500000",
        "multiplier=2.000000"},
       {},
       {}},
      {"Mosa::CMeshModifierWave",
       {"MeshAffect=1.000000", "speed=1.000000", "offset=0.000000", "deform=1.000000"},
       {"mode=0"},
       {}},
      {"Mosa::CMeshModifierMarchinCubes",
       {"MeshAffect=1.000000", "speed=1.000000", "offset=0.000000", "deform=1.000000"},
       {"mode=0"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    std::unique_ptr<Mosa::IMeshModifier> made(
        Orka::Patterns::IBuilder<Mosa::IMeshModifier>::CreateByName(c.className));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Parameters<float>(*made), c.floats);
    EXPECT_EQ(Parameters<int>(*made), c.ints);
    EXPECT_EQ(Parameters<std::string>(*made), c.strings);
    EXPECT_TRUE(Parameters<bool>(*made).empty());
  }
  for (const char* name : {"Mosa::CTextureModifierEmptyTexture", "Mosa::CTextureModifierAntInvasion",
                           "Mosa::CTextureModifierRenderTarget", "Mosa::CTextureModifierFile"}) {
    std::unique_ptr<Mosa::ITextureModifier> made(
        Orka::Patterns::IBuilder<Mosa::ITextureModifier>::CreateByName(name));
    ASSERT_NE(made, nullptr);
    const std::vector<std::string> expected =
        std::string(name) == "Mosa::CTextureModifierFile"
            ? std::vector<std::string>{"filename=Invierno.jpg"}
            : std::vector<std::string>{};
    EXPECT_EQ(Parameters<std::string>(*made), expected) << name;
    EXPECT_TRUE(Parameters<float>(*made).empty()) << name;
  }
}

}  // namespace
}  // namespace generators_test
