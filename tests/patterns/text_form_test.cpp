// Text forms of variables and the per-type text conversions, including the
// diagnostics of the generic conversion.
#include <gtest/gtest.h>

#include <functional>

#include "patterns/ascii_conversor.h"
#include "patterns/variable_description.h"
#include "tests/patterns/patterns_fixture.h"

namespace Orka::Patterns::Testing {
namespace {

// Converts text to values and back at two levels. CASCIIConversor handles a bare value of one
// type; CVariableDescription sits on top, with FromString first deciding whether the text is a
// reference and converting it only when it is not. A reference takes its value from the named
// object in the registry. The recorded debug output shows which types use the generic conversion,
// so several tests also check DebugLines.
class TextFormTest : public PatternsTest {};

TEST_F(TextFormTest, FloatText) {
  // At most six significant digits are kept and trailing zeros dropped, so the seven digits of
  // 1234567 are rounded and shown with an exponent.
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0.5"}, {1.0f, "1"}, {-2.25f, "-2.25"}, {1.0f / 3.0f, "0.333333"},
      {1234567.0f, "1.23457e+06"}, {0.0001f, "0.0001"}, {0.0f, "0"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(CASCIIConversor<float>::ToAscii(value), text);
  }
}

TEST_F(TextFormTest, FromStringCases) {
  struct Case {
    const char* text;
    float value;             // stored value afterwards
    const char* objectName;  // references afterwards
    const char* variableName;
  };
  // The leading dot comes off first. If the rest has a dot with text on both sides, it is a
  // reference and the stored value stays; otherwise the rest is converted. So ".a.b.c" splits into
  // "a" and "b.c", while ".ab." has no variable name and is tried as a number.
  const Case cases[] = {
      {"2.5", 2.5f, "", ""},
      {".5", 5.0f, "", ""},         // a leading dot is dropped, not a decimal point
      {"1.5", 1.5f, "", ""},        // no leading dot: an ordinary number
      {".obj.var", 9.0f, "obj", "var"},
      {".a.b.c", 9.0f, "a", "b.c"},  // the first separating dot wins
      {"..x", 0.0f, "", ""},        // ".x" does not parse
      {".ab.", 0.0f, "", ""},       // "ab." does not parse
      {"abc", 0.0f, "", ""},        // no number: the zero value, always
      {"", 0.0f, "", ""},
      {"3junk", 3.0f, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 9 separates a stored value left alone by a reference from one overwritten with
    // zero by failed text.
    CVariableDescription<float> variable("f", 9.0f);
    variable.FromString(c.text);
    EXPECT_EQ(variable.GetStoredValue(), c.value);
    EXPECT_EQ(variable.GetObjectReference(), c.objectName);
    EXPECT_EQ(variable.GetVariableReference(), c.variableName);
  }
}

TEST_F(TextFormTest, FromStringWithValueClearsReferencesAndKeepsSource) {
  ConstantSource<float> source(7.0f);
  CVariableDescription<float> variable("f", &source);
  variable.FromString(".K.x");
  EXPECT_EQ(variable.GetObjectReference(), "K");
  variable.FromString("3");
  EXPECT_EQ(variable.GetObjectReference(), "");
  EXPECT_EQ(variable.GetVariableReference(), "");
  EXPECT_EQ(variable.GetStoredValue(), 3.0f);
  EXPECT_EQ(variable.GetSource(), &source);
  // The source takes precedence over the stored value, so the 3 just stored does not show here.
  EXPECT_EQ(variable.GetValue(), 7.0f);
}

TEST_F(TextFormTest, ReferenceTextShowsTheReferencedValue) {
  TestObject target;
  target.Floats().AddVariable("y", 0.5f);
  RegisterObject("K", &target);

  TestObject object;
  object.Floats().AddVariable("p", 2.0f);
  auto& variable = object.Floats().variables[0];
  variable.FromString(".K.y");
  EXPECT_EQ(variable.GetStoredValue(), 2.0f);
  EXPECT_EQ(variable.ToString(), ".K.y(0.5)");
  EXPECT_EQ(variable.GetValue(), 0.5f);

  variable.FromString(".nobody.y");
  // A name missing from the registry gives zero, not the stored 2.
  EXPECT_EQ(variable.ToString(), ".nobody.y(0)");
}

TEST_F(TextFormTest, BoolConversions) {
  // Only text that reads as the number 1 is true; unlike a C++ conversion from int, 2 and -1 give
  // false.
  const std::pair<const char*, bool> cases[] = {
      {"1", true}, {"0", false}, {"2", false}, {"true", false}, {"", false}, {" 1", true}, {"-1", false}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(CASCIIConversor<bool>::ToData(text), value) << '"' << text << '"';
  }
  EXPECT_EQ(CASCIIConversor<bool>::ToAscii(true), "1");
  EXPECT_EQ(CASCIIConversor<bool>::ToAscii(false), "0");
  // An empty log shows that bool has a conversion of its own and does not use the generic one.
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(TextFormTest, StringConversionIsTheTextItself) {
  CVariableDescription<std::string> variable("s", std::string("x"));
  variable.FromString("Moon Pulse.mp3");
  EXPECT_EQ(variable.ToString(), "Moon Pulse.mp3");
  variable.FromString(".5");  // the leading dot is dropped for strings too
  EXPECT_EQ(variable.GetStoredValue(), "5");
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(TextFormTest, VectorConversions) {
  // The text is read as one character, then a number, three times over. In "1,2,3" the 1 is
  // therefore taken as the opening character and the comma fails as a number. A failure anywhere
  // zeroes the whole vector: "[1,2]" does not keep its 1 and 2.
  const std::pair<const char*, Vector3> cases[] = {
      {"[1,2,3]", {1.0f, 2.0f, 3.0f}},
      {"(1;0.5;-2)", {1.0f, 0.5f, -2.0f}},  // any single separators
      {"[1,2,3", {1.0f, 2.0f, 3.0f}},       // the closing character may be missing
      {"[1, 2, 3]", {1.0f, 2.0f, 3.0f}},    // blanks before a number are skipped
      {"[1,,2,3]", {0.0f, 0.0f, 0.0f}},     // two separators: does not parse
      {"1,2,3", {0.0f, 0.0f, 0.0f}},        // no opening character: "," is not a number
      {"[1,2]", {0.0f, 0.0f, 0.0f}},
      {"", {0.0f, 0.0f, 0.0f}},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(CASCIIConversor<Vector3>::ToData(text), value) << text;
  }
  EXPECT_EQ(CASCIIConversor<Vector3>::ToAscii(Vector3{1.0f, 0.5f, -2.0f}), "[1,0.5,-2]");

  CVariableDescription<Vector3> variable("v", Vector3{});
  variable.FromString("[1,2,3]");
  EXPECT_EQ(variable.GetStoredValue(), (Vector3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(variable.ToString(), "[1,2,3]");
}

TEST_F(TextFormTest, IntConversions) {
  // Reading stops at the first character that cannot belong to an integer, so "3.9" gives 3. A
  // number too large for int gives 0 and is not clamped to the maximum.
  const std::pair<const char*, int> cases[] = {
      {"42", 42}, {"-7", -7}, {"3.9", 3}, {"x", 0}, {"", 0}, {"99999999999", 0}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(CASCIIConversor<int>::ToData(text), value) << text;
  }
  EXPECT_EQ(CASCIIConversor<int>::ToAscii(-12), "-12");
}

TEST_F(TextFormTest, GenericConversionDiagnostics) {
  struct Case {
    std::function<void()> convert;
    const char* line;
  };
  // The generic conversion still returns a usable value but logs a line naming the full type. A
  // null line marks a type with its own conversion, which must log nothing.
  const Case cases[] = {
      {[] { CASCIIConversor<int>::ToAscii(1); }, "NO 2ASCII CONVERSION IN CASCIIConversor<int>\n"},
      {[] { CASCIIConversor<int>::ToData("1"); }, "NO 2DATA CONVERSION IN CASCIIConversor<int>\n"},
      {[] { CASCIIConversor<Vector3>::ToAscii(Vector3{}); },
       "NO 2ASCII CONVERSION IN CASCIIConversor<Orka::Math::TVector3<float>>\n"},
      {[] { CASCIIConversor<Vector3>::ToData("[1,2,3]"); },
       "NO 2DATA CONVERSION IN CASCIIConversor<Orka::Math::TVector3<float>>\n"},
      {[] { CASCIIConversor<float>::ToAscii(1.0f); }, nullptr},
      {[] { CASCIIConversor<float>::ToData("1"); }, nullptr},
  };
  for (const Case& c : cases) {
    ClearDebugLines();
    c.convert();
    if (c.line) {
      EXPECT_EQ(DebugLines(), std::vector<std::string>{c.line});
    } else {
      EXPECT_TRUE(DebugLines().empty());
    }
  }
}

TEST_F(TextFormTest, IntVariableTextGoesThroughTheGenericConversion) {
  CVariableDescription<int> variable("n", 5);
  EXPECT_EQ(variable.ToString(), "5");
  variable.FromString("8");
  EXPECT_EQ(variable.GetStoredValue(), 8);
  // One line per conversion, in call order; reading the stored value adds none.
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"NO 2ASCII CONVERSION IN CASCIIConversor<int>\n",
                                                    "NO 2DATA CONVERSION IN CASCIIConversor<int>\n"}));
}

}  // namespace
}  // namespace Orka::Patterns::Testing
