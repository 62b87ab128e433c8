// Member enrolment, attribute scope, the member encodings and the "RD"
// lines of the attributed-object layer.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "objects/member.h"
#include "objects/object.h"
#include "objects/object_io.h"
#include "platform/services/recording_services.h"

namespace {

using Orka::ASerializableAttribute;
using Orka::CConsumedAttributeInstance;
using Orka::CConstructionRegistry;
using Orka::CMember;
using Orka::CObject;
using Orka::CObjectInstance;
using Orka::CPersistentAttributeInstance;
using Orka::IMember;
using ObjectsTest::ByteWriter;

using Persistent = CPersistentAttributeInstance<ASerializableAttribute>;
using Consumed = CConsumedAttributeInstance<ASerializableAttribute>;

// Builds small objects out of attributes and members and checks which members enrol, which are
// selected for serialization, and which bytes and "RD" lines come out. The types below differ in
// the kind and position of their attribute. SerializableFlags shows the selection in member order,
// and Written gives the encoded bytes. The tests compare those with bytes laid out by ByteWriter,
// feed such bytes to ReadObject, and look at the member values. They share a fixture that records
// the debug output and, after each test, expects the construction registry to be back at depth 0.
struct Pair {
  uint16_t a;
  uint16_t b;
  // Needed to compare whole vectors of records. In the stream the record {1, 2} is the four bytes
  // 01 00 02 00.
  bool operator==(const Pair&) const = default;
};

// hidden comes before the attribute: neither read nor written.
class CScoped : public CObject {
 public:
  CMember<std::string> hidden;
  Persistent serializable;
  CMember<std::string> first;
  CMember<std::vector<Pair>> pairs;
  CMember<std::string> last;
};

// A consumed attribute marks only the next member.
class CConsumedScope : public CObject {
 public:
  Consumed once;
  CMember<std::string> marked;
  CMember<std::string> unmarked;
  Consumed again;
  CMember<std::string> markedAgain;
};

// With both strings empty it still takes eight bytes, a zero count for each.
class CInner : public CObject {
 public:
  Persistent serializable;
  CMember<std::string> x;
  CMember<std::string> y;
};

// A consumed attribute before an object-valued member goes to that member,
// not to the members of the object it holds.
class CConsumedBeforeObject : public CObject {
 public:
  // Used up by inner, so after is left unmarked: the flags of this class are {true, false}.
  Consumed once;
  CMember<CObjectInstance<CInner>> inner;
  CMember<std::string> after;
};

// Nests an object directly and inside a vector. Nothing frames the nested objects: the stream is
// head, the strings of inner, the element count, the strings of each element, then tail.
class COuter : public CObject {
 public:
  Persistent serializable;
  CMember<std::string> head;
  CMember<CObjectInstance<CInner>> inner;
  CMember<std::vector<CObjectInstance<CInner>>> list;
  CMember<std::string> tail;
};

// The derived class's members follow the base's; the base's persistent
// attribute covers them too.
class CBase : public CObject {
 public:
  Persistent serializable;
  CMember<std::string> baseValue;
};
class CDerived : public CBase {
 public:
  // No attribute stands in this class. The member is still selected, because the base part is
  // constructed first and its persistent attribute reaches this far.
  CMember<std::string> derivedValue;
};

// Its only member is not selected, so an object of this class takes no bytes at all.
class CEmpty : public CObject {
 public:
  CMember<std::string> notSerialized;
};
// The count is the only thing this object has in a stream, since its elements have no bytes of
// their own.
class CHoldsEmpty : public CObject {
 public:
  Persistent serializable;
  CMember<std::vector<CObjectInstance<CEmpty>>> empties;
};

struct Thrower {
  Thrower() { throw std::runtime_error("construction fails"); }
};
// Members are constructed in declaration order, so serializable and inner are complete when boom
// throws. The unwinding starts in the middle of an object that already has an enrolled member.
class CThrowing : public CObject {
 public:
  Persistent serializable;
  CMember<CObjectInstance<CInner>> inner;
  Thrower boom;
};

// Gives one flag for each entry of GetMembers, in that order. Attributes have no entry there, so
// CScoped yields four flags, not five.
std::vector<bool> SerializableFlags(CObject& object) {
  std::vector<bool> flags;
  for (IMember* member : object.GetMembers()) flags.push_back(Orka::IsSerializable(*member));
  return flags;
}

// A failed write is reported but does not stop the test; the caller then gets whatever reached the
// stream.
std::string Written(CObject& object) {
  std::ostringstream out(std::ios::binary);
  EXPECT_TRUE(Orka::WriteAttributedObject(out, object));
  return out.str();
}

class AttributedObjectTest : public ::testing::Test {
 protected:
  // Runs after the test body has ended and its local objects are gone, so a depth other than 0
  // means that some construction was begun and not closed.
  void TearDown() override { EXPECT_EQ(CConstructionRegistry::Depth(), 0u); }
  // Each test gets a fresh fixture object, so the recorded lines start empty in each.
  Orka::Platform::ScopedRecordingServices services;
};

TEST_F(AttributedObjectTest, MembersEnrolInDeclarationOrder) {
  CObjectInstance<CScoped> object;
  ASSERT_EQ(object.GetMembers().size(), 4u);
  EXPECT_EQ(object.GetMembers()[0], &object.hidden);
  EXPECT_EQ(object.GetMembers()[1], &object.first);
  EXPECT_EQ(object.GetMembers()[2], &object.pairs);
  EXPECT_EQ(object.GetMembers()[3], &object.last);
  // A member's data pointer is the address of the value it holds, while the object itself has none
  // and answers null.
  EXPECT_EQ(object.GetMembers()[2]->GetData(), &*object.pairs);
  EXPECT_EQ(object.GetData(), nullptr);

  CObjectInstance<CDerived> derived;
  ASSERT_EQ(derived.GetMembers().size(), 2u);
  EXPECT_EQ(derived.GetMembers()[0], &derived.baseValue);
  EXPECT_EQ(derived.GetMembers()[1], &derived.derivedValue);
}

TEST_F(AttributedObjectTest, AttributeScopeSelectsSerializableMembers) {
  struct Case {
    const char* name;
    // A function rather than a ready object, so that each object is constructed when its case
    // runs. Lambdas without captures convert to this pointer type.
    std::vector<bool> (*flags)();
    std::vector<bool> expected;
  };
  // In CConsumedScope, once marks marked and is spent, unmarked finds nothing left, and again
  // marks markedAgain, which gives {true, false, true}.
  const Case cases[] = {
      {"persistent after a plain member",
       [] { CObjectInstance<CScoped> o; return SerializableFlags(o); },
       {false, true, true, true}},
      {"consumed by the next member only",
       [] { CObjectInstance<CConsumedScope> o; return SerializableFlags(o); },
       {true, false, true}},
      {"consumed before an object member",
       [] { CObjectInstance<CConsumedBeforeObject> o; return SerializableFlags(o); },
       {true, false}},
      {"base attribute covers derived members",
       [] { CObjectInstance<CDerived> o; return SerializableFlags(o); },
       {true, true}},
      {"no attribute at all",
       [] { CObjectInstance<CEmpty> o; return SerializableFlags(o); },
       {false}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.flags(), c.expected) << c.name;

  // The object inside the member keeps its own scope.
  CObjectInstance<CConsumedBeforeObject> object;
  // The consumed attribute of the outer object plays no part here; both strings are selected by
  // the persistent attribute inside CInner.
  EXPECT_EQ(SerializableFlags(*object.inner), (std::vector<bool>{true, true}));
}

TEST_F(AttributedObjectTest, OnlySerializableMembersAreWrittenAndRead) {
  CObjectInstance<CScoped> object;
  *object.hidden = "secret";
  *object.first = "ab";
  *object.pairs = {{1, 2}, {0xFFFF, 3}};
  *object.last = "z";
  // 23 bytes in all: 6 for "ab" with its count, 4 for the record count, 8 for two records, and 5
  // for "z". The text in hidden leaves no trace.
  const std::string expected = ByteWriter()
                                   .Text("ab")
                                   .U32(2).U16(1).U16(2).U16(0xFFFF).U16(3)
                                   .Text("z")
                                   .Bytes();
  EXPECT_EQ(Written(object), expected);

  // The preset text shows that reading skips hidden. A reader that included it would put "ab"
  // there and shift the later members by one.
  CObjectInstance<CScoped> copy;
  *copy.hidden = "untouched";
  std::istringstream in(expected, std::ios::binary);
  EXPECT_TRUE(Orka::ReadObject(in, copy));
  EXPECT_EQ(*copy.hidden, "untouched");
  EXPECT_EQ(*copy.first, "ab");
  EXPECT_EQ(*copy.pairs, (*object.pairs));
  EXPECT_EQ(*copy.last, "z");
}

TEST_F(AttributedObjectTest, NestedObjectsAreReadCompletelyInPlace) {
  CObjectInstance<COuter> object;
  *object.head = "h";
  *object.inner->x = "x1";
  *object.inner->y = "y1";
  // The two elements are constructed inside the vector, and each must enrol its own x and y, or
  // the strings set below would not be written.
  object.list->resize(2);
  *(*object.list)[0].x = "a";
  *(*object.list)[1].y = "b";
  *object.tail = "t";
  // Element 0 is {"a", ""} and element 1 is {"", "b"}. An empty string still takes its four-byte
  // count, so the middle of the stream has two zero counts in a row.
  const std::string expected = ByteWriter()
                                   .Text("h").Text("x1").Text("y1")
                                   .U32(2).Text("a").Text("").Text("").Text("b")
                                   .Text("t")
                                   .Bytes();
  EXPECT_EQ(Written(object), expected);

  CObjectInstance<COuter> read;
  std::istringstream in(expected, std::ios::binary);
  ASSERT_TRUE(Orka::ReadObject(in, read));
  EXPECT_EQ(*read.head, "h");
  EXPECT_EQ(*read.inner->x, "x1");
  EXPECT_EQ(*read.inner->y, "y1");
  // Fatal on a mismatch, because indexing element 1 of a shorter list would be out of bounds.
  ASSERT_EQ(read.list->size(), 2u);
  EXPECT_EQ(*(*read.list)[0].x, "a");
  EXPECT_EQ(*(*read.list)[1].y, "b");
  EXPECT_EQ(*read.tail, "t");
}

// Copies and moves must enrol their own members: a member list pointing
// into the source would read into (or write from) the wrong object.
TEST_F(AttributedObjectTest, CopiesOwnTheirMemberLists) {
  CObjectInstance<COuter> original;
  *original.head = "original";
  original.list->resize(1);

  // The checks go down three levels: the copy's own members, the object held by one of them, and
  // an element of its vector. Each list must point into the copy.
  CObjectInstance<COuter> copy(original);
  ASSERT_EQ(copy.GetMembers().size(), 4u);
  EXPECT_EQ(copy.GetMembers()[0], &copy.head);
  EXPECT_EQ(copy.inner->GetMembers()[0], &copy.inner->x);
  EXPECT_EQ((*copy.list)[0].GetMembers()[1], &(*copy.list)[0].y);
  EXPECT_EQ(SerializableFlags(copy), SerializableFlags(original));
  EXPECT_EQ(*copy.head, "original");

  // Overwrites the copy with a different head and an empty list. If its member list still led to
  // the source, "new" would appear in original.
  std::istringstream in(ByteWriter().Text("new").Text("").Text("").U32(0).Text("").Bytes(),
                        std::ios::binary);
  ASSERT_TRUE(Orka::ReadObject(in, copy));
  EXPECT_EQ(*copy.head, "new");
  EXPECT_EQ(*original.head, "original");

  // The source's address is not reused, so a list taken over unchanged would point into copy
  // instead of moved.
  CObjectInstance<COuter> moved(std::move(copy));
  EXPECT_EQ(moved.GetMembers()[0], &moved.head);
  EXPECT_EQ(*moved.head, "new");

  // Here the target has already enrolled its members. Assignment has to bring in the values and
  // leave the list on the target's own members.
  CObjectInstance<COuter> assigned;
  assigned = original;
  EXPECT_EQ(assigned.GetMembers()[0], &assigned.head);
  EXPECT_EQ(*assigned.head, "original");

  // Growing a vector relocates its objects; their lists must follow.
  std::vector<CObjectInstance<CInner>> grown(1);
  *grown[0].x = "first";
  // A hundred additions outgrow the first allocation, so element 0 is moved to new storage and the
  // old addresses become invalid.
  for (int i = 0; i < 100; ++i) grown.emplace_back();
  EXPECT_EQ(grown[0].GetMembers()[0], &grown[0].x);
  std::ostringstream out(std::ios::binary);
  // Writing goes through the member list, so it also shows that the relocated list leads to live
  // strings.
  ASSERT_TRUE(Orka::WriteAttributedObject(out, grown[0]));
  EXPECT_EQ(out.str(), ByteWriter().Text("first").Text("").Bytes());
}

TEST_F(AttributedObjectTest, AbandonedConstructionLeavesTheRegistryClean) {
  EXPECT_THROW(CObjectInstance<CThrowing>{}, std::runtime_error);
  // Looked at before the next construction begins, so that an entry left behind by the failed
  // object cannot be hidden by later work.
  EXPECT_EQ(CConstructionRegistry::Depth(), 0u);
  CObjectInstance<CInner> after;  // enrols in itself, not in the failed object
  EXPECT_EQ(after.GetMembers().size(), 2u);
  EXPECT_EQ(SerializableFlags(after), (std::vector<bool>{true, true}));
}

TEST_F(AttributedObjectTest, ReadingLogsEachObjectAndMember) {
  CObjectInstance<CInner> object;
  std::istringstream in(ByteWriter().Text("x").Text("y").Bytes(), std::ios::binary);
  ASSERT_TRUE(Orka::ReadObject(in, object));
  // The spelling libstdc++ has for std::string in its C++11 ABI; the expected lines depend on that
  // library.
  const std::string stringName = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
  EXPECT_EQ(services.debugOutput.printed,
            (std::vector<std::string>{"RD attributed object \n", "RD " + stringName + "\n",
                                      "RD " + stringName + "\n"}));

  // Without this the indices used below would count from the lines of the first read.
  services.debugOutput.printed.clear();
  CObjectInstance<COuter> outer;
  std::istringstream nested(
      ByteWriter().Text("").Text("").Text("").U32(1).Text("").Text("").Text("").Bytes(),
      std::ios::binary);
  ASSERT_TRUE(Orka::ReadObject(nested, outer));
  // The order is: 0 the outer object, 1 head, 2 to 4 the member inner and the object in it, 5 and
  // 6 its two strings, 7 the member list, 8 the array line, and 9 the first element.
  const auto& lines = services.debugOutput.printed;
  const std::string innerType = "class Orka::CObjectInstance<class (anonymous namespace)::CInner>";
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[2], "RD " + innerType + "\n");
  EXPECT_EQ(lines[3], "RD type " + innerType + "\n");
  EXPECT_EQ(lines[4], "RD attributed object \n");
  EXPECT_EQ(lines[8], "RD array of type " + innerType + "(1)\n\n");
  EXPECT_EQ(lines[9], "RD type " + innerType + "\n");
}

TEST_F(AttributedObjectTest, WritingLogsOnlyArrays) {
  CObjectInstance<CScoped> object;
  *object.pairs = {{1, 2}};
  Written(object);
  // The strings and the object itself give no line when written, so the vector's single line is
  // the whole output. The number in parentheses is the element count.
  EXPECT_EQ(services.debugOutput.printed,
            (std::vector<std::string>{"RD array of type (anonymous namespace)::Pair(1)\n\n"}));
}

TEST_F(AttributedObjectTest, EmptyVectorTakesOnlyItsCount) {
  CObjectInstance<CScoped> object;
  *object.pairs = {{7, 7}};
  // "b" follows the zero count directly. A reader that took even one record would use up part of
  // its length and fail on last.
  std::istringstream in(ByteWriter().Text("a").U32(0).Text("b").Bytes(), std::ios::binary);
  ASSERT_TRUE(Orka::ReadObject(in, object));
  EXPECT_TRUE(object.pairs->empty());
  EXPECT_EQ(*object.last, "b");
}

TEST_F(AttributedObjectTest, StringsEndAtTheirFirstZeroByte) {
  CObjectInstance<CInner> object;
  // The explicit length 5 keeps the zero byte and what follows it; without it the literal would
  // end at "ab". The count in the stream is therefore 5.
  std::istringstream in(ByteWriter().Text(std::string("ab\0cd", 5)).Text("y").Bytes(),
                        std::ios::binary);
  ASSERT_TRUE(Orka::ReadObject(in, object));
  EXPECT_EQ(*object.x, "ab");
  // Shows that all five bytes were consumed although two were kept: otherwise the next count would
  // start inside "\0cd".
  EXPECT_EQ(*object.y, "y");
}

// A failed member ends the read: earlier members keep what they read, the
// failing one and later ones their old values; the stream reports it.
TEST_F(AttributedObjectTest, FailedReadKeepsWhatWasReadAndNothingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string first;
    std::vector<Pair> pairs;
    std::string last;
  };
  // In "records past the end" the count says 3 but six bytes follow, one and a half records. The
  // vector then holds {1, 2} alone: once its count is read, its old content gives way to the
  // complete records. In "short count" two of the four count bytes are there, so nothing changes.
  const Case cases[] = {
      {"nothing", "", "old", {{9, 9}}, "old"},
      {"short count", ByteWriter().Raw("\x01\x00").Bytes(), "old", {{9, 9}}, "old"},
      {"string past the end", ByteWriter().U32(5).Raw("abc").Bytes(), "old", {{9, 9}}, "old"},
      {"records past the end", ByteWriter().Text("new").U32(3).U16(1).U16(2).U16(3).Bytes(),
       "new", {{1, 2}}, "old"},
      {"last string missing", ByteWriter().Text("new").U32(0).Bytes(), "new", {}, "old"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so values read in one case cannot pass for old values in the next.
    CObjectInstance<CScoped> object;
    *object.first = "old";
    *object.pairs = {{9, 9}};
    *object.last = "old";
    std::istringstream in(c.bytes, std::ios::binary);
    EXPECT_FALSE(Orka::ReadObject(in, object)) << c.name;
    EXPECT_EQ(*object.first, c.first) << c.name;
    EXPECT_EQ(*object.pairs, c.pairs) << c.name;
    EXPECT_EQ(*object.last, c.last) << c.name;
  }
}

// Each encoding notices on its own that its data ends early.
TEST_F(AttributedObjectTest, EveryEncodingReportsShortData) {
  // Each input announces more than it holds: two records with six bytes, a string of 4 with three
  // characters, an object without its second string, and one whose second string lacks its only
  // byte.
  const std::string shortRecords = ByteWriter().U32(2).U16(1).U16(2).U16(3).Bytes();
  const std::string shortString = ByteWriter().U32(4).Raw("abc").Bytes();
  const std::string shortObjects = ByteWriter().U32(1).Text("x").Bytes();
  const std::string shortObject = ByteWriter().Text("x").U32(1).Bytes();
  // These members stand outside any object, and Read is called on them directly, so neither
  // attributes nor ReadObject take part.
  CMember<std::vector<Pair>> records;
  CMember<std::string> text;
  CMember<std::vector<CObjectInstance<CInner>>> objects;
  CMember<CObjectInstance<CInner>> object;
  struct Case {
    const char* name;
    // References, so that the members read in the loop can be examined after it.
    IMember& member;
    const std::string& bytes;
  };
  const Case cases[] = {{"records", records, shortRecords},
                        {"string", text, shortString},
                        {"objects", objects, shortObjects},
                        {"object", object, shortObject}};
  for (const Case& c : cases) {
    std::istringstream in(c.bytes, std::ios::binary);
    EXPECT_FALSE(c.member.Read(in)) << c.name;
  }
  EXPECT_EQ(*records, (std::vector<Pair>{{1, 2}}));  // the complete record stays
  // A vector element cut short is dropped, while the single object below is filled in place and
  // keeps the string it had already read.
  EXPECT_TRUE(objects->empty());
  EXPECT_EQ(*object->x, "x");
}

TEST_F(AttributedObjectTest, ObjectVectorStopsAtTheFirstIncompleteElement) {
  CObjectInstance<COuter> object;
  // Two elements announced, one and a half present.
  std::istringstream in(
      ByteWriter().Text("").Text("").Text("").U32(2).Text("a").Text("b").Text("c").Bytes(),
      std::ios::binary);
  EXPECT_FALSE(Orka::ReadObject(in, object));
  // Element 0 takes "a" and "b". Element 1 gets "c" but no second string, so it is left out and
  // the list ends at size 1.
  ASSERT_EQ(object.list->size(), 1u);
  EXPECT_EQ(*(*object.list)[0].x, "a");
  EXPECT_EQ(*(*object.list)[0].y, "b");
}

TEST_F(AttributedObjectTest, ElementsWithoutSerializableMembersAreBounded) {
  CObjectInstance<CHoldsEmpty> object;
  std::istringstream few(ByteWriter().U32(3).Bytes(), std::ios::binary);
  ASSERT_TRUE(Orka::ReadObject(few, object));
  // The four-byte stream is complete: three elements of zero bytes each need nothing after the
  // count.
  EXPECT_EQ(object.empties->size(), 3u);
  // With elements that take no bytes, running out of data can never end the loop. A count this
  // large has to be refused by some other limit.
  std::istringstream many(ByteWriter().U32(0xFFFFFFFF).Bytes(), std::ios::binary);
  EXPECT_FALSE(Orka::ReadObject(many, object));
}

TEST_F(AttributedObjectTest, WritingStopsAtAFailedStream) {
  CObjectInstance<CScoped> object;
  *object.first = "abc";
  std::ostringstream out(std::ios::binary);
  // Set before the first write, so the failure must be seen from the stream's state rather than
  // from missing output.
  out.setstate(std::ios::badbit);
  EXPECT_FALSE(Orka::WriteAttributedObject(out, object));
}

TEST_F(AttributedObjectTest, NonDataObjectsAreRejected) {
  // Has a value but no list of members to walk and no attribute scope, so it is refused in both
  // directions and is not serializable, even though the input would be a valid string.
  CMember<std::string> loose;  // a member outside any object
  std::istringstream in(ByteWriter().Text("x").Bytes(), std::ios::binary);
  EXPECT_FALSE(Orka::ReadObject(in, loose));
  std::ostringstream out;
  EXPECT_FALSE(Orka::WriteAttributedObject(out, loose));
  EXPECT_FALSE(Orka::IsSerializable(loose));
}

}  // namespace
