// Set blocks and parameter blocks: exact bytes, round trips, merging into
// declared sets, and reads of truncated or corrupt blocks.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "patterns/binary_io.h"
#include "patterns/runable.h"
#include "tests/patterns/patterns_fixture.h"

namespace Orka::Patterns::Testing {
namespace {

class BinaryFormTest : public PatternsTest {};

// A value record: name, two empty references, has-source 0, the value.
std::string ValueRecord(const std::string& name, const std::string& value) {
  return Counted(name) + Counted("") + Counted("") + Bytes({0}) + value;
}

TEST_F(BinaryFormTest, EmptySetAndEmptyObjectAreZeroCounts) {
  TestObject object;
  EXPECT_EQ(Written(object.Floats()), Bytes({0, 0, 0, 0}));
  EXPECT_EQ(Written(object), std::string(20, '\0'));
}

TEST_F(BinaryFormTest, FloatRecordBytes) {
  TestObject object;
  object.Floats().AddVariable("v1", 1.0f);
  const std::string expected = Bytes({2, 0, 0, 0}) + "v1" + Bytes({0, 0, 0, 0}) +
                               Bytes({0, 0, 0, 0}) + Bytes({0}) +
                               Bytes({0x00, 0x00, 0x80, 0x3F});
  EXPECT_EQ(Written(object.Floats()), Le32(1) + expected);
  // The whole object: the float block, then four empty blocks.
  EXPECT_EQ(Written(object), Le32(1) + expected + std::string(16, '\0'));
}

TEST_F(BinaryFormTest, ValueEncodingsOfEveryType) {
  TestObject object;
  object.Ints().AddVariable("i", -2);
  object.Bools().AddVariable("b", true);
  object.Strings().AddVariable("s", "ab");
  object.Vectors().AddVariable("v", Vector3{1.0f, -2.0f, 0.5f});
  const std::string expected =
      Le32(0) +                                                        // floats
      Le32(1) + ValueRecord("i", Bytes({0xFE, 0xFF, 0xFF, 0xFF})) +    // ints
      Le32(1) + ValueRecord("b", Bytes({1})) +                         // bools
      Le32(1) + ValueRecord("s", Counted("ab")) +                      // strings
      Le32(1) + ValueRecord("v", Bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,
                                        0x00, 0x00, 0x00, 0x3F}));  // vectors
  EXPECT_EQ(Written(object), expected);
}

TEST_F(BinaryFormTest, SourceAndReferenceRecordsCarryNoValue) {
  ConstantSource<float> source(7.0f);
  TestObject object;
  object.Floats().AddSource("out", &source);
  object.Floats().AddReference("ref", "K", "y");
  const std::string expected = Le32(2) + Counted("out") + Counted("") + Counted("") + Bytes({1}) +
                               Counted("ref") + Counted("K") + Counted("y") + Bytes({0});
  EXPECT_EQ(Written(object.Floats()), expected);
}

TEST_F(BinaryFormTest, RoundTripOfAllFiveTypes) {
  TestObject original;
  original.Floats().AddVariable("f", 0.25f);
  original.Floats().AddReference("fr", "other", "x");
  original.Ints().AddVariable("i", std::numeric_limits<int>::min());
  original.Bools().AddVariable("yes", true);
  original.Bools().AddVariable("no", false);
  original.Strings().AddVariable("s", "File Name.jpg");
  original.Strings().AddVariable("empty", "");
  original.Vectors().AddVariable("v", Vector3{1.5f, -0.0f, 3e8f});

  std::istringstream in(Written(original));
  TestObject copy;
  EXPECT_TRUE(copy.ReadParameters(in));
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

  EXPECT_EQ(Written(copy), Written(original));
  EXPECT_EQ(copy.Floats().GetValue("f"), 0.25f);
  EXPECT_EQ(copy.Floats().variables[1].GetObjectReference(), "other");
  EXPECT_EQ(copy.Floats().variables[1].GetVariableReference(), "x");
  EXPECT_EQ(copy.Ints().GetValue("i"), std::numeric_limits<int>::min());
  EXPECT_TRUE(copy.Bools().GetValue("yes"));
  EXPECT_FALSE(copy.Bools().GetValue("no"));
  EXPECT_EQ(copy.Strings().GetValue("s"), "File Name.jpg");
  EXPECT_EQ(copy.Vectors().GetValue("v"), (Vector3{1.5f, -0.0f, 3e8f}));
}

TEST_F(BinaryFormTest, ReadingMergesIntoDeclaredVariables) {
  TestObject object;
  object.Floats().AddVariable("a", 1.0f);
  object.Floats().AddVariable("b", 2.0f);
  object.Floats().AddVariable("c", 3.0f);

  // File order: unknown z, declared c, unknown y, declared a.
  std::istringstream in(Le32(4) + ValueRecord("z", Le32(0x41200000)) +   // 10
                        ValueRecord("c", Le32(0x41F00000)) +             // 30
                        ValueRecord("y", Le32(0x42480000)) +             // 50
                        ValueRecord("a", Le32(0x41A00000)));             // 20
  EXPECT_TRUE(object.Floats().Read(in));

  const auto& variables = object.Floats().variables;
  ASSERT_EQ(variables.size(), 5u);
  const std::pair<const char*, float> expected[] = {
      {"a", 20.0f}, {"b", 2.0f}, {"c", 30.0f}, {"z", 10.0f}, {"y", 50.0f}};
  for (size_t i = 0; i < variables.size(); ++i) {
    EXPECT_EQ(variables[i].GetName(), expected[i].first) << i;
    EXPECT_EQ(variables[i].GetStoredValue(), expected[i].second) << i;
  }
}

TEST_F(BinaryFormTest, ValueRecordForDuplicateNameSetsTheFirst) {
  TestObject object;
  object.Ints().AddVariable("n", 1);
  object.Ints().AddVariable("n", 2);
  std::istringstream in(Le32(1) + ValueRecord("n", Le32(9)));
  EXPECT_TRUE(object.Ints().Read(in));
  ASSERT_EQ(object.Ints().variables.size(), 2u);
  EXPECT_EQ(object.Ints().variables[0].GetStoredValue(), 9);
  EXPECT_EQ(object.Ints().variables[1].GetStoredValue(), 2);
}

TEST_F(BinaryFormTest, SourceRecordChangesNothing) {
  ConstantSource<float> source(7.0f);
  TestObject object;
  object.Floats().AddSource("out", &source);
  object.Floats().AddVariable("plain", 1.0f);
  // A source record for a declared name, one for an unknown name, then a
  // plain record proving the reader stayed in step.
  std::istringstream in(Le32(3) + Counted("out") + Counted("") + Counted("") + Bytes({1}) +
                        Counted("new") + Counted("") + Counted("") + Bytes({1}) +
                        ValueRecord("plain", Le32(0x40000000)));
  EXPECT_TRUE(object.Floats().Read(in));
  ASSERT_EQ(object.Floats().variables.size(), 2u);
  EXPECT_EQ(object.Floats().variables[0].GetSource(), &source);
  EXPECT_EQ(object.Floats().GetValue("out"), 7.0f);
  EXPECT_EQ(object.Floats().GetValue("plain"), 2.0f);
}

TEST_F(BinaryFormTest, AReferenceSetOnAnOutputSurvivesAWriteAndRead) {
  ConstantSource<float> source(7.0f);
  TestObject written;
  written.Floats().AddSource("out", &source);
  written.Floats().SetReference("out", "K", "x");
  const std::string bytes = Written(written.Floats());
  EXPECT_EQ(bytes, Le32(1) + Counted("out") + Counted("K") + Counted("x") + Bytes({1}));

  // The reader's object declares the same output; the record brings the
  // reference back. A sourced record for an undeclared name adds nothing.
  TestObject read;
  read.Floats().AddSource("out", &source);
  std::istringstream in(Le32(2) + bytes.substr(4) + Counted("other") + Counted("L") +
                        Counted("y") + Bytes({1}));
  EXPECT_TRUE(read.Floats().Read(in));
  ASSERT_EQ(read.Floats().variables.size(), 1u);
  EXPECT_EQ(read.Floats().variables[0].GetObjectReference(), "K");
  EXPECT_EQ(read.Floats().variables[0].GetVariableReference(), "x");
  EXPECT_EQ(read.Floats().variables[0].GetSource(), &source);
}

TEST_F(BinaryFormTest, ReferenceRecords) {
  TestObject object;
  object.Floats().AddVariable("declared", 4.0f);
  std::istringstream in(Le32(2) + Counted("declared") + Counted("K") + Counted("x") + Bytes({0}) +
                        Counted("fresh") + Counted("L") + Counted("y") + Bytes({0}));
  EXPECT_TRUE(object.Floats().Read(in));
  const auto& variables = object.Floats().variables;
  ASSERT_EQ(variables.size(), 2u);
  // A declared variable takes the references and keeps its stored value.
  EXPECT_EQ(variables[0].GetObjectReference(), "K");
  EXPECT_EQ(variables[0].GetVariableReference(), "x");
  EXPECT_EQ(variables[0].GetStoredValue(), 4.0f);
  // An unknown one is appended as a reference.
  EXPECT_EQ(variables[1].GetName(), "fresh");
  EXPECT_EQ(variables[1].GetObjectReference(), "L");
  EXPECT_EQ(variables[1].GetVariableReference(), "y");
}

TEST_F(BinaryFormTest, StringsEndAtTheirFirstZeroByte) {
  TestObject object;
  std::istringstream in(Le32(1) + ValueRecord("s", Counted(std::string("ab\0cd", 5))) +
                        std::string("tail"));
  EXPECT_TRUE(object.Strings().Read(in));
  EXPECT_EQ(object.Strings().GetValue("s"), "ab");
  // All five bytes were consumed.
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "tail");
}

// A sample parameter block cut into its fields' pieces: set counts and
// whole records, each with what a complete read of it adds to an object.
struct BlockPiece {
  std::string bytes;
  std::function<void(TestObject&)> apply;  // empty for counts and source records
};

std::vector<BlockPiece> SamplePieces() {
  return {
      {Le32(3), {}},
      {ValueRecord("v1", Le32(0x3F800000)), [](TestObject& o) { o.Floats().AddVariable("v1", 1.0f); }},
      {Counted("out") + Counted("") + Counted("") + Bytes({1}), {}},
      {Counted("ref") + Counted("K") + Counted("y") + Bytes({0}),
       [](TestObject& o) { o.Floats().AddReference("ref", "K", "y"); }},
      {Le32(1), {}},
      {ValueRecord("count", Le32(12)), [](TestObject& o) { o.Ints().AddVariable("count", 12); }},
      {Le32(1), {}},
      {ValueRecord("on", Bytes({1})), [](TestObject& o) { o.Bools().AddVariable("on", true); }},
      {Le32(1), {}},
      {ValueRecord("FileName", Counted("a.jpg")),
       [](TestObject& o) { o.Strings().AddVariable("FileName", "a.jpg"); }},
      {Le32(1), {}},
      {ValueRecord("pos", Le32(0x3F800000) + Le32(0x40000000) + Le32(0x40400000)),
       [](TestObject& o) { o.Vectors().AddVariable("pos", Vector3{1.0f, 2.0f, 3.0f}); }},
  };
}

TEST_F(BinaryFormTest, SamplePiecesAreWhatTheWriterWrites) {
  ConstantSource<float> source(0.0f);
  TestObject object;
  object.Floats().AddVariable("v1", 1.0f);
  object.Floats().AddSource("out", &source);
  object.Floats().AddReference("ref", "K", "y");
  object.Ints().AddVariable("count", 12);
  object.Bools().AddVariable("on", true);
  object.Strings().AddVariable("FileName", "a.jpg");
  object.Vectors().AddVariable("pos", Vector3{1.0f, 2.0f, 3.0f});
  std::string block;
  for (const BlockPiece& piece : SamplePieces()) block += piece.bytes;
  EXPECT_EQ(Written(object), block);
}

TEST_F(BinaryFormTest, TruncatedBlockAtEveryOffsetKeepsOnlyWholeRecords) {
  const std::vector<BlockPiece> pieces = SamplePieces();
  std::string block;
  for (const BlockPiece& piece : pieces) block += piece.bytes;

  for (size_t length = 0; length <= block.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    // What the records lying wholly inside the first length bytes add.
    TestObject expected;
    size_t end = 0;
    for (const BlockPiece& piece : pieces) {
      end += piece.bytes.size();
      if (end <= length && piece.apply) piece.apply(expected);
    }

    TestObject object;
    std::istringstream in(block.substr(0, length));
    EXPECT_TRUE(object.ReadParameters(in));
    EXPECT_EQ(in.fail(), length < block.size());
    EXPECT_EQ(Written(object), Written(expected));
  }
}

TEST_F(BinaryFormTest, TruncatedSetBlockReturnsFalse) {
  const std::string block = Le32(1) + ValueRecord("v1", Le32(0x3F800000));
  for (size_t length = 0; length < block.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    TestObject object;
    std::istringstream in(block.substr(0, length));
    EXPECT_FALSE(object.Floats().Read(in));
    EXPECT_TRUE(object.Floats().variables.empty());
  }
}

TEST_F(BinaryFormTest, HugeCountsAndLengthsNeedNoHugeAllocation) {
  struct Case {
    const char* what;
    std::string block;
  };
  const Case cases[] = {
      {"count", Le32(0xFFFFFFFF) + ValueRecord("a", Le32(0))},
      {"name length", Le32(1) + Le32(0xFFFFFFF0) + "abc"},
      {"reference length", Le32(1) + Counted("a") + Le32(0x7FFFFFFF) + "x"},
      {"string value length", Le32(1) + Counted("s") + Counted("") + Counted("") + Bytes({0}) +
                                  Le32(0xFFFFFFFF) + "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestObject object;
    std::istringstream in(c.block);
    // Read as a string set so that the value case reads a counted string.
    EXPECT_FALSE(object.Strings().Read(in));
    EXPECT_TRUE(in.fail());
    EXPECT_LE(object.Strings().variables.size(), 1u);
  }
}

TEST_F(BinaryFormTest, CountedStringReaderStopsAtShortData) {
  std::string text = "kept";
  std::istringstream in(Le32(10) + "short");
  EXPECT_FALSE(ReadCountedString(in, text));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(in.fail());

  // A long string spanning several read chunks comes back whole.
  const std::string longText(200000, 'q');
  std::istringstream longIn(Counted(longText));
  EXPECT_TRUE(ReadCountedString(longIn, text));
  EXPECT_EQ(text, longText);
}

// Serves bytes like a string stream and notes, at every read the reader
// makes, how much more heap is in use than when it was made: what the reader
// has allocated while it waits for data.
class HeapWatchingBuffer : public std::stringbuf {
 public:
  explicit HeapWatchingBuffer(const std::string& bytes)
      : std::stringbuf(bytes, std::ios::in), baseline_(HeapInUse()) {}
  size_t LargestGrowth() const { return largestGrowth_; }

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    Note();
    return std::stringbuf::xsgetn(s, n);
  }
  int_type underflow() override {
    Note();
    return std::stringbuf::underflow();
  }

 private:
  static size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  }
  void Note() {
    const size_t now = HeapInUse();
    if (now > baseline_) largestGrowth_ = std::max(largestGrowth_, now - baseline_);
  }
  size_t baseline_;
  size_t largestGrowth_ = 0;
};

TEST_F(BinaryFormTest, ALengthBeyondTheDataAllocatesNothingForIt) {
  // Lengths of every size claim far more than the few bytes that follow.
  for (uint32_t length : {16u, 5000u, 70000u, 1u << 20, 0xFFFFFFFFu}) {
    SCOPED_TRACE(length);
    HeapWatchingBuffer buffer(Le32(length) + "only ten b");
    std::istream in(&buffer);
    std::string text = "kept";
    EXPECT_FALSE(ReadCountedString(in, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(in.fail());
    // The reader held nothing sized by the length while it read.
    EXPECT_LT(buffer.LargestGrowth(), 1024u);
  }
}

TEST_F(BinaryFormTest, LaterSetsReadNothingAfterATruncatedSet) {
  TestObject object;
  object.Ints().AddVariable("i", 5);
  // The float block claims two records but holds one; the int block after
  // it must not be read from the wrong place.
  std::istringstream in(Le32(2) + ValueRecord("f", Le32(0x3F800000)) + Le32(1) +
                        ValueRecord("i", Le32(6)));
  EXPECT_TRUE(object.ReadParameters(in));
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(object.Ints().GetValue("i"), 5);
  ASSERT_EQ(object.Ints().variables.size(), 1u);
}

}  // namespace
}  // namespace Orka::Patterns::Testing
