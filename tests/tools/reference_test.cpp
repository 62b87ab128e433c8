// The class list and the reference page: mosa --list-classes names every
// registered class of the four families in registry order with its
// parameters, kinds and defaults; docs/reference.md is what make_reference
// makes now (else it is stale), and make_reference refuses a description
// table that misses a parameter or describes one that does not exist.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/builder_set.h"
#include "demo/effect.h"
#include "demo/mosa_modifier.h"
#include "generators/mesh_modifier.h"
#include "generators/texture_modifier.h"
#include "patterns/builder.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

using ::testing::HasSubstr;
namespace Patterns = Orka::Patterns;

// Bytes are read untranslated, so comparing two results is a byte-for-byte check. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeReferenceProgram() { return std::string(MOSA_BINARY_DIR) + "/make_reference"; }
std::string DescriptionsFile() {
  return std::string(MOSA_SOURCE_DIR) + "/docs/reference_descriptions.tsv";
}

// The class heading lines of the listing are compared, as one ordered vector, with headings built
// from the registries in this process.
TEST(ClassList, NamesEveryRegisteredClassInRegistryOrder) {
  const ChildOutcome outcome = RunChild({MosaProgram(), "--list-classes"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

  Orka::App::CBuilderSet builders;
  std::vector<std::string> expected;
  // Builds a heading in the listing's form, such as "Mosa::CEffectCamera (effect)". The order of
  // the four calls below is the family order the listing must have.
  auto add = [&](const std::vector<std::string>& names, const std::string& family) {
    for (const std::string& name : names) expected.push_back(name + " (" + family + ")");
  };
  add(Patterns::IBuilder<IEffect>::RegisteredNames(), "effect");
  add(Patterns::IBuilder<ITextureModifier>::RegisteredNames(), "texture modifier");
  add(Patterns::IBuilder<IMeshModifier>::RegisteredNames(), "mesh modifier");
  add(Patterns::IBuilder<IMosaModifier>::RegisteredNames(), "operator");
  // Keeps two empty lists from passing as equal. Registering or removing a class means changing
  // this count.
  ASSERT_EQ(expected.size(), 24u);

  std::vector<std::string> listed;
  std::istringstream lines(outcome.out);
  for (std::string line; std::getline(lines, line);) {
    // Parameter lines are indented by two spaces, so what stays is the class headings; a blank
    // line would stay too and fail the comparison.
    if (!line.starts_with("  ")) listed.push_back(line);
  }
  EXPECT_EQ(listed, expected);
}

TEST(ClassList, GivesKindsDefaultsAndDeclarationOrder) {
  const std::string list = RunChild({MosaProgram(), "--list-classes"}).out;
  // Each entry may match anywhere in the listing, but the lines within one entry must be adjacent.
  // The last entry thus shows that a class without parameters is followed directly by the next
  // heading.
  const char* expected[] = {
      // declaration order within each kind, kinds in block order
      "Mosa::CEffectCamera (effect)\n"
      "  Znear: float input, default 1\n"
      "  Zfar: float input, default 100\n"
      "  Aspect: float input, default 1.33333\n"
      "  fov: float input, default 0.785398\n"
      "  IsLookAtCamera: bool input, default 1\n"
      "  Position: vector input, default [0,1,-12]\n",
      "  rand: int output\n",
      "  MakeVector: vector output\n",
      "  FileName: string input, default \"Moon Pulse.mp3\"\n",
      "Mosa::CTextureModifierEmptyTexture (texture modifier)\nMosa::CTextureModifierFile",
  };
  for (const char* text : expected) EXPECT_THAT(list, HasSubstr(text));
}

TEST(Reference, CheckedInPageIsCurrent) {
  TempFolder folder;
  const ChildOutcome outcome =
      RunChild({MakeReferenceProgram(), DescriptionsFile(), folder.File("reference.md")});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const std::string made = ReadWholeFile(folder.File("reference.md"));
  // Besides checking one row, this proves the made page is not empty, so two unreadable files
  // cannot pass as equal below.
  EXPECT_THAT(made, HasSubstr("| `sum` | float output |  | fop1 + fop2 + fop3 + fop4. |"));
  // A plain bool keeps a failure down to the hint instead of printing both pages.
  EXPECT_TRUE(made == ReadWholeFile(std::string(MOSA_SOURCE_DIR) + "/docs/reference.md"))
      << "docs/reference.md is stale: run cmake --build build --target reference";
}

TEST(Reference, RefusesAnIncompleteOrWrongDescriptionTable) {
  TempFolder folder;
  const std::string table = ReadWholeFile(DescriptionsFile());
  struct Case {
    std::string table;
    std::string error;
  };
  const std::string withoutSum = [&] {
    std::string text = table;
    // The closing tab ends the match at the full parameter name. With the row at 100 and its
    // newline at 140, 41 characters go, newline included. If the row is gone from the table, erase
    // throws and the test fails.
    const size_t at = text.find("Mosa::CModifierOperate\tsum\t");
    text.erase(at, text.find('\n', at) + 1 - at);
    return text;
  }();
  // The appended rows rely on the table ending in a newline; otherwise they would run on from its
  // last row.
  const Case cases[] = {
      {withoutSum, "no description of Mosa::CModifierOperate sum"},
      {table + "Mosa::CEffectCamera\tZmiddle\tNot a parameter.\n",
       "a description of Mosa::CEffectCamera Zmiddle, which does not exist"},
      {table + "just one field\n", ": CLASS<TAB>PARAMETER<TAB>TEXT is needed"},
  };
  for (const Case& test : cases) {
    // The temporary stream closes at the end of the statement, so the table is on disk before the
    // child reads it.
    std::ofstream(folder.File("table.tsv"), std::ios::binary) << test.table;
    const ChildOutcome outcome =
        RunChild({MakeReferenceProgram(), folder.File("table.tsv"), folder.File("out.md")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.err, HasSubstr(test.error));
  }
  // The cases share one output name, so one look after the loop covers them all.
  EXPECT_FALSE(std::ifstream(folder.File("out.md")).good());
}

}  // namespace
}  // namespace Mosa::Testing
