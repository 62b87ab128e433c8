// Builders and creation by registered class name, self-naming objects,
// and the key-order walk of named-object maps.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "patterns/auto_registered_factory.h"
#include "patterns/builder.h"
#include "patterns/callback.h"

namespace Orka::Patterns {
namespace {

// A test-only interface with three classes, so the tests own its builder
// list completely.
class IShape : public IAutoRegisteredFactory<IShape> {
 public:
  virtual int Corners() const = 0;
};

// Each shape passes itself as C, so the factory layer gets the interface and the concrete class as
// separate template arguments.
template <class C>
class CShape : public CAutoRegisteredFactory<IShape, C> {};

class CSquare : public CShape<CSquare> {
 public:
  // This text is what RegisteredNames returns and what CreateByName has to be given; the Test::
  // part is plain text and matches no namespace here.
  static constexpr const char* kClassName = "Test::CSquare";
  int Corners() const override { return 4; }
};

class CTriangle : public CShape<CTriangle> {
 public:
  static constexpr const char* kClassName = "Test::CTriangle";
  int Corners() const override { return 3; }
};

// A class that names itself through a specialisation instead of a member.
class CCircle : public CShape<CCircle> {
 public:
  int Corners() const override { return 0; }
};

// Claims a name that CSquare already has.
class CImpostor : public CShape<CImpostor> {
 public:
  static constexpr const char* kClassName = "Test::CSquare";
  // 99 differs from the 4 of CSquare, so the corner count tells which of the two classes a shared
  // name created.
  int Corners() const override { return 99; }
};

// A second interface, with a list of its own.
class IOther {
 public:
  virtual ~IOther() = default;
};

// Derives from the interface alone, without the factory base, which shows that CBuilder can list a
// class that only supplies its name.
class COther : public IOther {
 public:
  static constexpr const char* kClassName = "Test::COther";
};

}  // namespace

// The unnamed namespace is closed around this specialisation because it must be declared in a
// namespace that encloses the primary template. It also has to precede the fixture's
// CBuilder<IShape, CCircle>, which needs the name.
template <>
struct RegisteredName<CCircle> {
  static constexpr const char* Get() { return "Test::CCircle"; }
};

namespace {

// GoogleTest makes a new fixture for each test, so every test starts with these three builders
// listed and their destructors empty the list again.
class BuilderTest : public ::testing::Test {
 protected:
  // Members are constructed in declaration order, and that order is the one RegisteredNames is
  // expected to give; moving these lines changes the result.
  CBuilder<IShape, CSquare> square_;
  CBuilder<IShape, CTriangle> triangle_;
  CBuilder<IShape, CCircle> circle_;
};

TEST_F(BuilderTest, RegisteredNamesInConstructionOrder) {
  EXPECT_EQ(IBuilder<IShape>::RegisteredNames(),
            (std::vector<std::string>{"Test::CSquare", "Test::CTriangle", "Test::CCircle"}));
}

TEST_F(BuilderTest, CreateByNameMatchesExactly) {
  // -1 marks a name that must not be found. Zero could not serve, because CCircle really has 0
  // corners.
  const std::pair<const char*, int> cases[] = {
      {"Test::CSquare", 4},  {"Test::CTriangle", 3}, {"Test::CCircle", 0},
      {"CSquare", -1},       {"test::CSquare", -1},  {"Test::CSquare ", -1},
      {"Test::CSquar", -1},  {"", -1},               {"class Test::CSquare", -1},
  };
  for (const auto& [name, corners] : cases) {
    SCOPED_TRACE(name);
    std::unique_ptr<IShape> shape(IBuilder<IShape>::CreateByName(name));
    if (corners < 0) {
      EXPECT_EQ(shape, nullptr);
    } else {
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->Corners(), corners);
    }
  }
}

TEST_F(BuilderTest, EachCreationIsANewObject) {
  std::unique_ptr<IShape> first(IBuilder<IShape>::CreateByName("Test::CSquare"));
  std::unique_ptr<IShape> second(IBuilder<IShape>::CreateByName("Test::CSquare"));
  ASSERT_NE(first, nullptr);
  // Both objects are still alive here, so different addresses prove two objects; had the first
  // been freed, its address could have been used again.
  EXPECT_NE(first, second);
}

TEST_F(BuilderTest, ClassNameRoundTrip) {
  for (const std::string& name : IBuilder<IShape>::RegisteredNames()) {
    std::unique_ptr<IShape> shape(IBuilder<IShape>::CreateByName(name));
    ASSERT_NE(shape, nullptr);
    // Called through the interface pointer, so the object itself has to know its registered name,
    // whether that comes from a member or, for CCircle, from the specialisation.
    EXPECT_EQ(shape->GetClassName(), name);
    std::unique_ptr<IShape> again(IBuilder<IShape>::CreateByName(shape->GetClassName()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Corners(), shape->Corners());
  }
}

TEST_F(BuilderTest, DestroyedBuilderLeavesItsList) {
  {
    CBuilder<IShape, CSquare> shortLived;
    // The name is listed twice now: three fixture builders plus this one make 4, so a repeated
    // name is kept and not merged.
    EXPECT_EQ(IBuilder<IShape>::RegisteredNames().size(), 4u);
  }
  EXPECT_EQ(IBuilder<IShape>::RegisteredNames().size(), 3u);
  std::unique_ptr<IShape> shape(IBuilder<IShape>::CreateByName("Test::CSquare"));
  EXPECT_NE(shape, nullptr);  // found through the fixture's builder
}

TEST_F(BuilderTest, FirstBuilderOfANameWins) {
  // A later builder with a name already listed is never used.
  CBuilder<IShape, CImpostor> impostor;
  std::unique_ptr<IShape> shape(IBuilder<IShape>::CreateByName("Test::CSquare"));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->Corners(), 4);
}

// Uses no fixture, so no IShape builder is alive while it runs and the IShape list has to be
// empty.
TEST(BuilderListTest, ListsArePerInterface) {
  CBuilder<IOther, COther> other;
  EXPECT_EQ(IBuilder<IOther>::RegisteredNames(), std::vector<std::string>{"Test::COther"});
  EXPECT_TRUE(IBuilder<IShape>::RegisteredNames().empty());
  EXPECT_EQ(IBuilder<IShape>::CreateByName("Test::COther"), nullptr);
}

// Records the entries it is called with.
template <class X>
class CRecordingCallback : public CCallback<std::pair<std::string, X*>> {
 public:
  // Stores a copy of the pair, so the record stays valid after the call returns.
  void Call(const std::pair<std::string, X*>& item) override { items.push_back(item); }
  std::vector<std::pair<std::string, X*>> items;
};

TEST(CallbackTest, VisitsEntriesInKeyOrder) {
  int a = 1, b = 2, c = 3;
  // Inserted out of order on purpose. The map compares keys by character, so the empty key comes
  // first and "C" (0x43) comes before "a" (0x61); the entry with the null pointer is visited like
  // the others.
  std::map<std::string, int*> map = {{"b", &b}, {"C", &c}, {"a", &a}, {"", nullptr}};
  CRecordingCallback<int> callback;
  VisitEntries(map, callback);
  EXPECT_EQ(callback.items, (std::vector<std::pair<std::string, int*>>{
                                {"", nullptr}, {"C", &c}, {"a", &a}, {"b", &b}}));
}

TEST(CallbackTest, VisitorMayChangeTheMapEntries) {
  int a = 1, b = 2;
  std::map<std::string, int*> map = {{"a", &a}, {"b", &b}};
  // Keeps a reference to the very map being walked, so Call writes to it in the middle of the
  // walk. The keys already exist, so only mapped values change and nothing is inserted or erased.
  struct Clearing : CCallback<std::pair<std::string, int*>> {
    explicit Clearing(std::map<std::string, int*>& target) : map(target) {}
    void Call(const std::pair<std::string, int*>& item) override {
      map[item.first] = nullptr;  // the pair passed is a copy
      seen.push_back(item.second);
    }
    std::map<std::string, int*>& map;
    std::vector<int*> seen;
  } clearing(map);
  VisitEntries(map, clearing);
  // The original pointers were seen although each entry was set to null before its pointer was
  // recorded.
  EXPECT_EQ(clearing.seen, (std::vector<int*>{&a, &b}));
  EXPECT_EQ(map["a"], nullptr);
}

TEST(CallbackTest, EmptyMapCallsNothing) {
  std::map<std::string, int*> map;
  CRecordingCallback<int> callback;
  VisitEntries(map, callback);
  EXPECT_TRUE(callback.items.empty());
}

}  // namespace
}  // namespace Orka::Patterns
