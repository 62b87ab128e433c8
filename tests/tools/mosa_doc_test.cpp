// mosa-doc and the text form of documents: every document the program
// writes (the sample, the readable documents of the fuzz corpus, records
// with values JSON cannot hold as they are) comes back byte for byte from
// its text; the text names groups, effects and parameters readably; a
// text that is not a document is refused with the line and the field; the
// tool converts both ways on the command line and refuses a document that
// ends early, saying where.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/document_records.h"
#include "fuzz/document_text_properties.h"
#include "tests/support/child_process.h"
#include "tools/mosa_doc/document_json.h"

namespace Mosa::Testing {
namespace {

using ::testing::HasSubstr;

std::string MosaDocProgram() { return std::string(MOSA_BINARY_DIR) + "/mosa-doc"; }
// The sample is read from the build folder, so it must have been made before these tests run.
std::string SampleDocument() { return std::string(MOSA_BINARY_DIR) + "/sample/demo.dem"; }
std::string CorpusFolder() { return std::string(MOSA_SOURCE_DIR) + "/fuzz/corpus/document"; }

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened gives an empty string and no error, so a caller that needs the
  // file has to check the size itself.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before a child process is started to read them.
  std::ofstream(path, std::ios::binary) << bytes;
}

bool ReadRecords(const std::string& bytes, DocumentRecords* records) {
  std::istringstream in(bytes, std::ios::binary);
  // The null stop means that the place of a failure is not wanted here;
  // ACutDocumentSaysWhereItStopped passes a real one.
  return ReadDocumentRecords(in, *records, nullptr);
}

std::string WriteRecords(const DocumentRecords& records) {
  std::ostringstream out(std::ios::binary);
  // A failed write marks the running test as failed but still returns the bytes written so far, so
  // the caller goes on to its comparison.
  EXPECT_TRUE(WriteDocumentRecords(out, records));
  return out.str();
}

// Bytes to text to bytes; the text is kept in *text.
std::string RoundTrip(const std::string& bytes, std::string* text = nullptr) {
  DocumentRecords records;
  // Failures come back as a message in brackets in place of the bytes, so the caller's comparison
  // with the document fails without a separate result to check.
  if (!ReadRecords(bytes, &records)) return "(not readable)";
  const std::string json = DocumentText::ToJson(records);
  // The text is handed out before it is parsed again, so a caller can look at it even when
  // FromJson refuses it.
  if (text) *text = json;
  DocumentRecords back;
  std::string error;
  if (!DocumentText::FromJson(json, &back, &error)) return "(text refused: " + error + ")";
  return WriteRecords(back);
}

TEST(DocumentText, SampleComesBackByteForByte) {
  const std::string bytes = ReadWholeFile(SampleDocument());
  // ReadWholeFile gives an empty string for a missing sample; this stops the test there and names
  // the path.
  ASSERT_GT(bytes.size(), 1000u) << SampleDocument();
  std::string text;
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary documents.
  EXPECT_TRUE(RoundTrip(bytes, &text) == bytes);
  // Readable: classes, names, values and references stand as text.
  EXPECT_THAT(text, HasSubstr("\"class\": \"Mosa::CEffectDrawGroup\""));
  EXPECT_THAT(text, HasSubstr("\"name\": \"main\""));
  EXPECT_THAT(text, HasSubstr("\"object\": "));
  EXPECT_THAT(text, HasSubstr("\"points\": ["));
}

TEST(DocumentText, ReadableCorpusDocumentsComeBackByteForByte) {
  std::set<std::string> readable;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder())) {
    const std::string bytes = ReadWholeFile(entry.path().string());
    DocumentRecords records;
    // Corpus files that are not whole documents are passed over, not failed. The names collected
    // below keep this from hiding a reader that refuses everything.
    if (!ReadRecords(bytes, &records)) continue;
    readable.insert(entry.path().filename().string());
    EXPECT_TRUE(RoundTrip(bytes) == bytes) << entry.path();
  }
  // The hand-made seeds are whole documents (the found inputs are mostly
  // cut short).
  for (const char* name : {"new_demo", "rich_demo", "duplicate_operator", "unknown_effect_class"}) {
    EXPECT_TRUE(readable.count(name)) << name;
  }
}

// The fuzz corpora of the text form and of the document reader, replayed:
// every input keeps the text form's properties, taken as a document and as
// a text (fuzz/document_text_properties.h).
TEST(DocumentText, FuzzCorporaKeepTheTextFormsProperties) {
  size_t inputs = 0;
  for (const char* corpus : {"document_text", "document"}) {
    const std::string folder = std::string(MOSA_SOURCE_DIR) + "/fuzz/corpus/" + corpus;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string input = ReadWholeFile(entry.path().string());
      ++inputs;
      const auto asDocument = FuzzProperties::DocumentComesBackFromItsText(input);
      EXPECT_FALSE(asDocument) << entry.path() << ": " << asDocument.value_or("");
      const auto asText = FuzzProperties::TextReachesAFixedPoint(input);
      EXPECT_FALSE(asText) << entry.path() << ": " << asText.value_or("");
    }
  }
  EXPECT_GT(inputs, 20u);
}

// A document cut short: the records say in which record and at which
// field's byte they stopped, and keep the records read whole.
TEST(DocumentRecords, ACutDocumentSaysWhereItStopped) {
  const std::string bytes = ReadWholeFile(CorpusFolder() + "/new_demo");
  ASSERT_EQ(bytes.size(), 54u);
  struct Case {
    size_t cut;
    std::string where;
    uint64_t offset;
  };
  // The offset is where the unfinished field begins, not where the bytes run out. Group 1's name
  // begins at byte 18, so a cut at 20 reports 18; its length begins at 26, so a cut at 30 reports
  // 26. At 50 the cut falls exactly between two fields, and the offset equals the cut.
  const Case cases[] = {
      {2, "demo name", 0},
      {20, "groups, group 1", 18},  // inside the group's name
      {30, "groups, group 1 \"main\"", 26},  // inside its length
      {50, "curves", 50},
  };
  for (const Case& c : cases) {
    std::istringstream in(bytes.substr(0, c.cut), std::ios::binary);
    DocumentRecords records;
    RecordsStop stop;
    EXPECT_FALSE(ReadDocumentRecords(in, records, &stop)) << c.cut;
    EXPECT_EQ(stop.where, c.where) << c.cut;
    EXPECT_EQ(stop.offset, c.offset) << c.cut;
    // The group is complete from byte 38 on. Of the four cuts only the one at 50 reaches that, so
    // the others must leave no half-read group behind.
    EXPECT_EQ(records.groups.size(), c.cut >= 38 ? 1u : 0u) << c.cut;
  }
}

// Values that JSON holds only in a form of its own, each in a record of
// its own so that a failure names it.
TEST(DocumentText, OddValuesComeBackByteForByte) {
  // The value is placed both in a field of the effect itself and in a float parameter, so both
  // places where the text holds a float are tried. The class name is one that the records must
  // carry without knowing it.
  auto effectWithFloat = [](float value) {
    DocumentRecords records;
    records.groups.push_back({"CGroup", "main", 60.0, {}});
    EffectRecord effect{"Mosa::CNoSuchClass", "e", 0.1f, value, -3, {}};
    effect.parameters.floats.push_back({"v1", "", "", 0, value});
    records.groups[0].effects.push_back(effect);
    return records;
  };
  // Each value is one that a careless number format would lose: the sign of -0.0, the smallest
  // denormals, the infinities, and a NaN with its sign and payload bits set. 16777217 is 2^24 + 1,
  // which a float cannot hold, so the literal is already 16777216.
  const float floats[] = {0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          std::bit_cast<float>(0xffc01234u), 16777217.0f, 3.4028e38f,
                          -std::numeric_limits<float>::denorm_min()};
  for (float value : floats) {
    const std::string bytes = WriteRecords(effectWithFloat(value));
    // Bytes are compared because a NaN is not equal to itself. The message shows the bits, which
    // tell one NaN from another.
    EXPECT_TRUE(RoundTrip(bytes) == bytes) << std::bit_cast<uint32_t>(value);
  }

  DocumentRecords odd;
  // The length is given because a plain literal would end at the zero byte: 4 + 1 + 4 = 9. The
  // same holds for "a\0b" and the trailing bytes below.
  odd.name = std::string("zero\0byte", 9);
  // The bytes 0xff and 0xfe cannot occur in UTF-8, so this name cannot stand in JSON as an
  // ordinary string.
  odd.groups.push_back({"NotCGroup", "\xff\xfe latin", std::nan(""), {}});
  OperatorRecord op{"Mosa::CModifierOperate", "op", {}};
  // A flag of 2 is neither true nor false and has to come back as 2, not as 1. The "plain" flag
  // beside it covers the ordinary case.
  op.parameters.bools.push_back({"flag", "", "", 0, uint8_t{2}});
  op.parameters.bools.push_back({"plain", "", "", 0, uint8_t{1}});
  // These three have no value: one names neither object nor variable, one names both, and one
  // names a variable without an object. Each combination has to survive the text as it is.
  op.parameters.floats.push_back({"out", "", "", 7, std::nullopt});
  op.parameters.floats.push_back({"computed", "K", "y", 1, std::nullopt});
  op.parameters.ints.push_back({"half", "", "var", 0, std::nullopt});
  op.parameters.strings.push_back({"file", "", "", 0, std::string("a\0b", 3)});
  op.parameters.vectors.push_back({"pos", "", "", 0, Orka::Math::TVector3<float>{1, 0.5f, -2}});
  odd.operators.push_back(op);
  // The two names of the mesh differ while those of the texture below agree, so a text form that
  // kept just one of them would fail on the mesh.
  odd.meshes.push_back({"mesh", "other name", {{"Mosa::CMeshModifierWave", {}}}});
  odd.textures.push_back({"Tex", "Tex", {}});
  // 1e300 lies far beyond the range of a float (about 3.4e38), so passing it through one would
  // turn it into infinity.
  odd.curves.push_back({"curve", {{0, 1, 2}, {3, 4, 5}}, 0.0, 1e300, 1.0f});
  // Bytes after the last record belong to the document too and must be written back.
  odd.trailing = std::string("\x00\x01tail", 6);
  const std::string bytes = WriteRecords(odd);
  EXPECT_TRUE(RoundTrip(bytes) == bytes);
}

struct TextCase {
  const char* text;
  const char* error;  // a part of the one-line error
};

TEST(DocumentText, TextThatIsNoDocumentNamesLineAndField) {
  const TextCase cases[] = {
      {"{\n  \"name\": \"d\",\n  \"groups\": [\n", "line 4: groups: syntax error"},
      {"{\n  \"name\": \"d\",,\n}", "line 2: the document: syntax error"},
      {"{\"name\": \"d\", \"groups\": [\n{\"name\": \"main\"\n \"length\": 1}]}",
       "line 3: groups[0]: syntax error while parsing object"},
      {"[]", "the document: an object is needed"},
      {"{\"groups\": []}", "the document: the field \"name\" is missing"},
      {"{\n\"name\": \"d\",\n\"grops\": []\n}", "line 3: grops: unknown field"},
      {"{\"name\": 5}", "name: a string"},
      {"{\"name\": \"d\",\n \"groups\": [\n  {\"name\": \"main\",\n   \"length\": \"long\"}]}",
       "line 4: groups[0].length: a number, \"inf\", \"-inf\", \"nan\" or the bits"},
      {"{\"name\": \"d\", \"groups\": [{\"name\": \"main\", \"length\": 60, \"effects\": [\n"
       "{\"class\": \"C\", \"name\": \"e\", \"start\": 0, \"end\": 1,\n \"layer\": 1.5}]}]}",
       "line 3: groups[0].effects[0].layer: a whole number is needed"},
      // Fields after the one at fault, and an effect before it, do not
      // lose its line.
      {"{\"name\": \"d\", \"groups\": [{\"name\": \"main\", \"effects\": [\n"
       "{\"class\": \"C\", \"name\": \"e\", \"start\": 0, \"end\": 1, \"layer\": 1}],\n"
       "\"length\": [60]}],\n\"operators\": [], \"meshes\": [], \"textures\": [], \"curves\": []}",
       "line 3: groups[0].length: a number"},
      {"{\"name\": \"d\", \"groups\": [{\"name\": \"main\", \"length\": 60, \"effects\": [\n"
       "{\"class\": \"C\", \"name\": \"e\", \"start\": 1e39, \"end\": 1, \"layer\": 1}]}]}",
       "line 2: groups[0].effects[0].start: the number is too large"},
      {"{\"name\": \"d\", \"operators\": [{\"class\": \"C\", \"name\": \"o\",\n"
       "\"parameters\": {\"float\": [\n{\"name\": \"v1\"}]}}]}",
       "line 3: operators[0].parameters.float[0]: the field \"value\" is missing"},
      {"{\"name\": \"d\", \"operators\": [{\"class\": \"C\", \"name\": \"o\",\n"
       "\"parameters\": {\"float\": [{\"name\": \"v1\", \"object\": \"K\",\n"
       "\"variable\": \"y\", \"value\": 2}]}}]}",
       "line 3: operators[0].parameters.float[0].value: a reference"},
      {"{\"name\": \"d\", \"curves\": [{\"key\": \"c\", \"start\": 0, \"end\": 1, \"scale\": 1,\n"
       "\"points\": [[1, 2]]}]}",
       "line 2: curves[0].points[0]: a list of three numbers"},
      {"{\"name\": {\"bytes\": \"abc\"}}", "name.bytes: an even number of hex digits"},
      {"{\"name\": \"a\",\n\"name\": \"b\"}", "line 2: name: the field appears twice"},
      {"{\"name\": \"d\", \"meshes\": [{\"key\": \"m\", \"modifiers\": [{\"class\": \"W\",\n"
       "\"parameters\": {\"bool\": [{\"name\": \"b\", \"value\": 256}]}}]}]}",
       "line 2: meshes[0].modifiers[0].parameters.bool[0].value: true, false or a byte"},
  };
  for (const TextCase& test : cases) {
    DocumentRecords records;
    std::string error;
    EXPECT_FALSE(DocumentText::FromJson(test.text, &records, &error)) << test.text;
    EXPECT_THAT(error, HasSubstr(test.error)) << test.text;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// Lists and objects nest at most 265 deep (the document's own nine levels
// and 256 more): deeper texts are refused at the line where the limit is
// passed, naming the field they sit in, while a text just within the limit
// is read through to an ordinary error of its shape. A field repeated at
// the end of an object of many fields is still found.
TEST(DocumentText, NestingBeyondTheLimitIsRefusedWithTheLine) {
  auto lists = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string valueAt =
      "{\"name\": \"d\", \"operators\": [{\"class\": \"C\", \"name\": \"o\",\n"
      "\"parameters\": {\"float\": [{\"name\": \"v\",\n\"value\": ";
  std::string manyFields = "{\"name\": \"d\",\n\"x\": {";
  for (int k = 0; k < 100000; ++k) manyFields += "\"" + std::to_string(k) + "\": 0, ";
  manyFields += "\n\"7\": 1}}";
  std::string objects = "{\"name\": \"d\", \"x\": ";
  for (int k = 0; k < 100000; ++k) objects += "{\"a\": ";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"\n" + lists(100000),
       "line 2: [0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]...: lists and objects are nested "
       "more than 265 deep"},
      {objects, "line 1: x.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a...: lists and objects are nested more "
                "than 265 deep"},
      {valueAt + lists(260) + "}]}}]}",
       "line 3: operators[0].parameters.float[0].value[0][0][0][0][0][0][0][0][0][0]...: "
       "lists and objects are nested more than 265 deep"},
      {valueAt + lists(259) + "}]}}]}",
       "line 3: operators[0].parameters.float[0].value: a number is needed"},
      {manyFields, "line 3: x.7: the field appears twice"},
  };
  for (const Case& test : cases) {
    DocumentRecords records;
    std::string error;
    EXPECT_FALSE(DocumentText::FromJson(test.text, &records, &error));
    EXPECT_THAT(error, HasSubstr(test.error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(MosaDoc, ConvertsBothWaysOnTheCommandLine) {
  TempFolder folder;
  const ChildOutcome toText = RunChild({MosaDocProgram(), "to-text", SampleDocument()});
  ASSERT_EQ(toText.exitCode, 0) << toText.err;
  // Without an output name, to-text writes to standard output, which is saved here as the input of
  // the way back.
  WriteWholeFile(folder.File("demo.json"), toText.out);
  const ChildOutcome toBinary =
      RunChild({MosaDocProgram(), "to-binary", folder.File("demo.json"), folder.File("demo.dem")});
  ASSERT_EQ(toBinary.exitCode, 0) << toBinary.err;
  EXPECT_TRUE(ReadWholeFile(folder.File("demo.dem")) == ReadWholeFile(SampleDocument()));

  // An edit by hand: the group is renamed in the document.
  std::string text = toText.out;
  const std::string from = "\"name\": \"main\"";
  // This relies on the exact spacing of the text. If the pattern were not there, find would return
  // npos and replace would throw, failing the test. The first match alone is changed.
  text.replace(text.find(from), from.size(), "\"name\": \"Main\"");
  WriteWholeFile(folder.File("edited.json"), text);
  ASSERT_EQ(RunChild({MosaDocProgram(), "to-binary", folder.File("edited.json"),
                      folder.File("edited.dem")})
                .exitCode,
            0);
  DocumentRecords records;
  ASSERT_TRUE(ReadRecords(ReadWholeFile(folder.File("edited.dem")), &records));
  bool renamed = false;
  // It is enough that one group carries the new name, wherever it stands in the list.
  for (const GroupRecord& group : records.groups) renamed |= group.name == "Main";
  EXPECT_TRUE(renamed);
}

TEST(MosaDoc, RefusesWhatItCannotConvertNamingTheFile) {
  TempFolder folder;
  WriteWholeFile(folder.File("bad.json"), "{\n  \"name\": \"d\",\n  \"groups\": 3\n}\n");
  // 200 KB of nested lists: refused at once, within the child's time limit.
  WriteWholeFile(folder.File("nested.json"), std::string(100000, '[') + std::string(100000, ']'));
  const std::string cut = CorpusFolder() + "/rich_demo_cut";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string error;
  };
  const Case cases[] = {
      {{"to-text", cut}, 1, cut + ": the document ends early, in "},
      {{"to-text", folder.File("missing.dem")}, 1, folder.File("missing.dem") + ": cannot read"},
      {{"to-binary", folder.File("bad.json"), folder.File("out.dem")},
       1,
       folder.File("bad.json") + ": line 3: groups: a list is needed"},
      {{"to-binary", folder.File("nested.json"), folder.File("out.dem")},
       1,
       folder.File("nested.json") + ": line 1: [0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]...: "
       "lists and objects are nested more than 265 deep"},
      {{"to-text"}, 2, "Usage: mosa-doc"},
      {{"to-json", "a"}, 2, "Usage: mosa-doc"},
  };
  for (const Case& test : cases) {
    std::vector<std::string> argv = {MosaDocProgram()};
    argv.insert(argv.end(), test.args.begin(), test.args.end());
    ChildOptions options;
    options.timeoutSeconds = 30;
    const ChildOutcome outcome = RunChild(argv, options);
    EXPECT_FALSE(outcome.timedOut) << test.args[0];
    EXPECT_EQ(outcome.exitCode, test.exitCode) << test.args[0];
    EXPECT_THAT(outcome.err, HasSubstr(test.error));
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.dem")));
  const ChildOutcome cutOutcome = RunChild({MosaDocProgram(), "to-text", cut});
  EXPECT_THAT(cutOutcome.err, HasSubstr(" at byte "));
}

}  // namespace
}  // namespace Mosa::Testing
