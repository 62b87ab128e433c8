// Maps of named objects written and read as class name, instance name and
// parameter block: exact bytes, round trips through the object registry,
// refused classes and records cut short.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "patterns/auto_registered_factory.h"
#include "patterns/serializer.h"
#include "tests/patterns/patterns_fixture.h"

namespace Orka::Patterns::Testing {
namespace {

// Turns a ThingMap into bytes with WrittenMap, or builds them by hand, and feeds them to a Reader.
// The serializer asks the first callback for an object, fills it from the parameter block and
// enters it in the object registry; the second callback gets an object whose record could not be
// finished. Reader owns the objects while the registry refers to them, so tests compare FindObject
// with Made. The registry is shared state, emptied by the PatternsTest base around a test.
class IThing : public CParametrizable, public IAutoRegisteredFactory<IThing> {};

class CThing : public CAutoRegisteredFactory<IThing, CThing> {
 public:
  static constexpr const char* kClassName = "Test::CThing";
  CThing() {
    CParametrizableAgregation<float>::AddVariable("v", 1.0f);
    CParametrizableAgregation<std::string>::AddVariable("s", "x");
  }
  float V() const { return CParametrizableAgregation<float>::GetValue("v"); }
};

using Serializer = CSerializer<IAutoRegisteredFactoryWithID<IThing>>;
using ThingMap = std::map<std::string, IThing*>;

// Owns what a read makes and records what it was told.
struct Reader {
  bool Read(const std::string& bytes) {
    std::istringstream in(bytes);
    return Serializer::Read(
        in,
        [this](const std::string& className, const std::string& name) -> IThing* {
          // A null return refuses the class, which makes the whole read return false.
          if (className != CThing::kClassName) return nullptr;
          made.push_back(std::make_unique<CThing>());
          names.push_back(name);
          // The serializer gets a plain pointer while made keeps ownership. It stays valid when
          // the vector grows, because only the unique_ptrs move, not the objects.
          return made.back().get();
        },
        [this](const std::string& name, IThing* object) { dropped.emplace_back(name, object); });
  }
  CThing* Made(size_t i) const { return static_cast<CThing*>(made.at(i).get()); }

  std::vector<std::unique_ptr<IThing>> made;
  std::vector<std::string> names;
  // These pointers own nothing; a dropped object stays alive in made until the Reader is
  // destroyed.
  std::vector<std::pair<std::string, IThing*>> dropped;
};

std::string WrittenMap(const ThingMap& map) {
  std::ostringstream out;
  EXPECT_TRUE(Serializer::Write(out, map));
  return out.str();
}

class SerializerTest : public PatternsTest {
 protected:
  SerializerTest() {
    // Both values differ from the constructor's 1.0f and from each other, so a read that leaves
    // the default or swaps the records is noticed.
    first.CParametrizableAgregation<float>::SetValue("v", 2.0f);
    second.CParametrizableAgregation<float>::SetValue("v", 3.0f);
  }
  CThing first, second;
  // Key order, not insertion order; the null entry is left out.
  ThingMap map{{"b", &second}, {"a", &first}, {"gone", nullptr}};
};

TEST_F(SerializerTest, WritesTheNonNullEntriesInKeyOrder) {
  const std::string expected = Le32(2) + Counted("Test::CThing") + Counted("a") +
                               Written(first) + Counted("Test::CThing") + Counted("b") +
                               Written(second);
  EXPECT_EQ(WrittenMap(map), expected);
  EXPECT_EQ(WrittenMap(ThingMap{}), Le32(0));
}

TEST_F(SerializerTest, ReadingRecreatesNamesValuesAndRegistryEntries) {
  Reader reader;
  EXPECT_TRUE(reader.Read(WrittenMap(map)));
  ASSERT_EQ(reader.made.size(), 2u);
  EXPECT_EQ(reader.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reader.Made(0)->V(), 2.0f);
  EXPECT_EQ(reader.Made(1)->V(), 3.0f);
  EXPECT_EQ(FindObject("a"), reader.Made(0));
  EXPECT_EQ(FindObject("b"), reader.Made(1));
  EXPECT_TRUE(reader.dropped.empty());
}

TEST_F(SerializerTest, AnUnknownClassStopsTheReadAndKeepsTheRecordsBefore) {
  const std::string bytes = Le32(2) + Counted("Test::CThing") + Counted("a") + Written(first) +
                            Counted("Test::CUnknown") + Counted("b") + Written(second);
  Reader reader;
  EXPECT_FALSE(reader.Read(bytes));
  ASSERT_EQ(reader.made.size(), 1u);
  EXPECT_EQ(FindObject("a"), reader.Made(0));
  EXPECT_EQ(FindObject("b"), nullptr);
}

TEST_F(SerializerTest, ARecordCutShortIsHandedBackAndNeverRegistered) {
  const std::string bytes = WrittenMap(map);
  // Count 4, class name 4 + 12, instance name 4 + 1: the first record ends 25 bytes plus its
  // parameter block into the data.
  const size_t firstEnd = 4 + Counted("Test::CThing").size() + Counted("a").size() +
                          Written(first).size();
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    // An entry left from the previous length could make FindObject succeed without this read
    // having registered anything.
    ClearObjects();
    Reader reader;
    EXPECT_FALSE(reader.Read(bytes.substr(0, length)));
    // Whole records stay registered; a record whose parameters were cut is
    // handed to drop and is not in the registry.
    EXPECT_EQ(FindObject("a") != nullptr, length >= firstEnd);
    EXPECT_EQ(FindObject("b"), nullptr);
    std::set<std::string> registered;
    for (const auto& [name, object] : RegisteredObjects()) registered.insert(name);
    for (const auto& [name, object] : reader.dropped) {
      EXPECT_EQ(registered.count(name), 0u) << name;
      EXPECT_NE(object, nullptr);
    }
    // Reading stops at the cut record, so at most one object is handed back; a cut before an
    // object is made leaves none.
    EXPECT_LE(reader.dropped.size(), 1u);
  }
}

}  // namespace
}  // namespace Orka::Patterns::Testing
