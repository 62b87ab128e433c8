// Evaluation of variables: plain values, references through the object
// registry, chains, cycles, value sources, and the registry itself.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "patterns/runable.h"
#include "tests/patterns/patterns_fixture.h"

namespace Orka::Patterns::Testing {
namespace {

// Links variables of test objects by registered name, evaluates them, and checks both the value
// and the debug lines left behind. An evaluation follows a variable's reference first, then its
// source, then its stored value; a reference is looked up by object name and then in the set of
// the same type. A failed lookup gives the zero value: an unknown object or a cycle also leaves a
// debug line, while an unknown variable stays silent. The registry holds plain pointers to objects
// the tests own, and an object's entries disappear when it is destroyed.
class EvaluationTest : public PatternsTest {};

// An object whose float output "count" counts its runs.
class Counter : public CParametrizable {
 public:
  // The set keeps the address of source_, and source_ keeps this, so the output works only while
  // this Counter lives.
  Counter() : source_(&Counter::Next, this) {
    CParametrizableAgregation<float>::AddSource("count", &source_);
  }
  // Increments before returning, so the first evaluation gives 1 and the result always equals runs
  // at that moment.
  float Next() { return static_cast<float>(++runs); }
  int runs = 0;

 private:
  CRunable<float, Counter> source_;
};

TEST_F(EvaluationTest, UnknownNamesGiveZeroValues) {
  TestObject object;
  EXPECT_EQ(object.Floats().GetValue("x"), 0.0f);
  EXPECT_EQ(object.Ints().GetValue("x"), 0);
  EXPECT_FALSE(object.Bools().GetValue("x"));
  EXPECT_EQ(object.Strings().GetValue("x"), "");
  EXPECT_EQ(object.Vectors().GetValue("x"), (Vector3{0.0f, 0.0f, 0.0f}));
  // Both setters report an unknown name by returning false and do not create the variable, as the
  // empty set below confirms.
  EXPECT_FALSE(object.Floats().SetValue("x", 1.0f));
  EXPECT_FALSE(object.Floats().SetReference("x", "a", "b"));
  EXPECT_TRUE(object.Floats().variables.empty());
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(EvaluationTest, SetValueAndSetReferenceTouchOnlyTheirFields) {
  TestObject object;
  object.Floats().AddVariable("p", 1.0f);
  EXPECT_TRUE(object.Floats().SetReference("p", "K", "y"));
  EXPECT_EQ(object.Floats().variables[0].GetStoredValue(), 1.0f);
  EXPECT_TRUE(object.Floats().SetValue("p", 2.0f));
  EXPECT_EQ(object.Floats().variables[0].GetObjectReference(), "K");
  EXPECT_EQ(object.Floats().variables[0].GetStoredValue(), 2.0f);
}

TEST_F(EvaluationTest, ReferenceChainOfEveryType) {
  // A -> B -> C for each type; C holds the value.
  TestObject a, b, c;
  RegisterObject("A", &a);
  RegisterObject("B", &b);
  RegisterObject("C", &c);
  a.Floats().AddReference("f", "B", "f");
  b.Floats().AddReference("f", "C", "f");
  c.Floats().AddVariable("f", 4.5f);
  a.Ints().AddReference("i", "B", "i");
  b.Ints().AddReference("i", "C", "i");
  c.Ints().AddVariable("i", -3);
  a.Bools().AddReference("b", "B", "b");
  b.Bools().AddReference("b", "C", "b");
  c.Bools().AddVariable("b", true);
  a.Strings().AddReference("s", "B", "s");
  b.Strings().AddReference("s", "C", "s");
  c.Strings().AddVariable("s", "deep");
  a.Vectors().AddReference("v", "B", "v");
  b.Vectors().AddReference("v", "C", "v");
  c.Vectors().AddVariable("v", Vector3{1.0f, 2.0f, 3.0f});

  EXPECT_EQ(a.Floats().GetValue("f"), 4.5f);
  EXPECT_EQ(a.Ints().GetValue("i"), -3);
  EXPECT_TRUE(a.Bools().GetValue("b"));
  EXPECT_EQ(a.Strings().GetValue("s"), "deep");
  EXPECT_EQ(a.Vectors().GetValue("v"), (Vector3{1.0f, 2.0f, 3.0f}));

  c.Floats().SetValue("f", 8.0f);  // nothing is copied along the chain
  EXPECT_EQ(a.Floats().GetValue("f"), 8.0f);
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(EvaluationTest, UnknownObjectReportsOnEveryEvaluation) {
  TestObject object;
  object.Floats().AddReference("p", "ghost", "x");
  // A stored 3 makes the cases distinct: falling back to the stored value would give 3, while the
  // failed reference gives 0.
  object.Floats().variables[0].SetStoredValue(3.0f);
  EXPECT_EQ(object.Floats().GetValue("p"), 0.0f);
  EXPECT_EQ(object.Floats().GetValue("p"), 0.0f);
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"Error, unknown virtualvariable\n",
                                                    "Error, unknown virtualvariable\n"}));
  // A null entry counts as unknown.
  RegisterObject("ghost", nullptr);
  // Drops the two earlier lines so that the count of 1 belongs to the next evaluation alone.
  ClearDebugLines();
  EXPECT_EQ(object.Floats().GetValue("p"), 0.0f);
  EXPECT_EQ(DebugLines().size(), 1u);
}

TEST_F(EvaluationTest, UnknownVariableGivesZeroSilently) {
  TestObject target, object;
  target.Ints().AddVariable("n", 4);
  RegisterObject("T", &target);
  object.Ints().AddReference("p", "T", "missing");
  object.Floats().AddReference("q", "T", "n");  // the name exists, but as an int
  EXPECT_EQ(object.Ints().GetValue("p"), 0);
  EXPECT_EQ(object.Floats().GetValue("q"), 0.0f);
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(EvaluationTest, CyclesAreCut) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // object -> object it refers to
  };
  const Case cases[] = {
      {"self", {{"A", "A"}}},
      {"two", {{"A", "B"}, {"B", "A"}}},
      {"three", {{"A", "B"}, {"B", "C"}, {"C", "A"}}},
      {"tail into a loop", {{"A", "B"}, {"B", "C"}, {"C", "B"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearObjects();
    ClearDebugLines();
    // Held by pointer because the registry stores object addresses; growing a vector of objects
    // would move them.
    std::vector<std::unique_ptr<TestObject>> objects;
    for (const auto& [from, to] : c.links) {
      objects.push_back(std::make_unique<TestObject>());
      objects.back()->Floats().AddReference("x", to, "x");
      // The stored 5 would show up in the result if a cut reference fell back to the stored value.
      objects.back()->Floats().variables[0].SetStoredValue(5.0f);
      RegisterObject(from, objects.back().get());
    }
    // The qualified name picks the float set, since the object carries one set per type. In the
    // last case A.x leads to B.x, C.x and B.x again; the walk is cut there although A is not in
    // the loop, and the 0 passes back to A.
    EXPECT_EQ(FindObject("A")->CParametrizableAgregation<float>::GetValue("x"), 0.0f);
    EXPECT_EQ(DebugLines(), std::vector<std::string>{"Error, cyclic virtualvariable\n"});
    // The guard leaves nothing behind: a second read behaves the same.
    ClearDebugLines();
    EXPECT_EQ(FindObject("A")->CParametrizableAgregation<float>::GetValue("x"), 0.0f);
    EXPECT_EQ(DebugLines().size(), 1u);
  }
}

TEST_F(EvaluationTest, CycleThroughASourceIsCut) {
  // The output of a source reads a parameter that refers back to the output.
  class Looping : public CParametrizable {
   public:
    // The reference to L is added before any object has that name; this works because names are
    // looked up at evaluation, not when the reference is made.
    Looping() : source_(&Looping::Out, this) {
      CParametrizableAgregation<float>::AddSource("out", &source_);
      CParametrizableAgregation<float>::AddReference("in", "L", "out");
    }
    // Runs twice for one read of out. The inner run gets 0 from the cut read of in and returns 1;
    // the outer run adds 1 to that and returns 2.
    float Out() { return CParametrizableAgregation<float>::GetValue("in") + 1.0f; }

   private:
    CRunable<float, Looping> source_;
  } looping;
  RegisterObject("L", &looping);
  // out -> in -> out (cut, 0) + 1 -> +1
  EXPECT_EQ(looping.CParametrizableAgregation<float>::GetValue("out"), 2.0f);
  EXPECT_EQ(DebugLines(), std::vector<std::string>{"Error, cyclic virtualvariable\n"});
}

TEST_F(EvaluationTest, DiamondIsNotACycle) {
  // A refers to B twice through two variables; B's value is read twice.
  class Sum : public CParametrizable {
   public:
    Sum() : source_(&Sum::Add, this) {
      CParametrizableAgregation<float>::AddSource("sum", &source_);
      CParametrizableAgregation<float>::AddReference("l", "B", "x");
      CParametrizableAgregation<float>::AddReference("r", "B", "x");
    }
    // The read of l has finished before the read of r starts, so B.x is never inside its own
    // evaluation. A guard that remembered visited variables after they returned would wrongly cut
    // the second read and give 2 instead of 4.
    float Add() {
      return CParametrizableAgregation<float>::GetValue("l") +
             CParametrizableAgregation<float>::GetValue("r");
    }

   private:
    CRunable<float, Sum> source_;
  } sum;
  TestObject b;
  b.Floats().AddVariable("x", 2.0f);
  RegisterObject("A", &sum);
  RegisterObject("B", &b);
  TestObject reader;
  reader.Floats().AddReference("p", "A", "sum");
  EXPECT_EQ(reader.Floats().GetValue("p"), 4.0f);
  EXPECT_TRUE(DebugLines().empty());
}

TEST_F(EvaluationTest, SourcesRunOnEveryEvaluation) {
  Counter counter;
  EXPECT_EQ(counter.CParametrizableAgregation<float>::GetValue("count"), 1.0f);
  EXPECT_EQ(counter.CParametrizableAgregation<float>::GetValue("count"), 2.0f);

  RegisterObject("K", &counter);
  TestObject reader;
  reader.Floats().AddReference("p", "K", "count");
  EXPECT_EQ(reader.Floats().GetValue("p"), 3.0f);
  // The text holds the reference and, in brackets, the evaluated value, so making it runs the
  // source a fourth time.
  EXPECT_EQ(reader.Floats().variables[0].ToString(), ".K.count(4)");
  EXPECT_EQ(counter.runs, 4);
}

TEST_F(EvaluationTest, PrecedenceReferenceThenSourceThenValue) {
  Counter counter;
  // The constructor adds only this one float variable, so index 0 is "count"; the reference lets
  // the steps below change the variable in place.
  auto& count = counter.CParametrizableAgregation<float>::variables[0];
  count.FromString("100");  // stored, but the source wins
  EXPECT_EQ(count.GetStoredValue(), 100.0f);
  EXPECT_EQ(count.GetValue(), 1.0f);

  TestObject target;
  target.Floats().AddVariable("y", -1.0f);
  RegisterObject("T", &target);
  count.FromString(".T.y");  // a reference wins over the source
  EXPECT_EQ(count.GetValue(), -1.0f);
  // Still 1 from the earlier evaluation: with a reference set, the source is not run at all.
  EXPECT_EQ(counter.runs, 1);
}

TEST_F(EvaluationTest, CopiesShareSourcesAndHaveTheirOwnSetList) {
  Counter counter;
  // Copies only the CParametrizable part, so runs and source_ stay behind. The copied variable
  // still points to the source inside counter, which is why reading the copy raises counter.runs
  // and why counter must outlive such reads.
  CParametrizable copy = counter;
  EXPECT_EQ(copy.CParametrizableAgregation<float>::GetValue("count"), 1.0f);
  EXPECT_EQ(counter.runs, 1);
  // The copy's whole-object write visits its own five sets.
  copy.CParametrizableAgregation<int>::AddVariable("only_in_copy", 1);
  // The float sets write the same source record, so the bytes differ only through the added int.
  // If the copy's list still pointed to the sets of counter, both writes would be equal.
  EXPECT_NE(Written(copy), Written(counter));
  EXPECT_EQ(copy.agregations.size(), 5u);
  for (IParametrizableAgregation* set : copy.agregations) {
    // The sets are bases of the object, so the cast leads from a set back to the object it belongs
    // to.
    EXPECT_NE(dynamic_cast<CParametrizable*>(set), &counter);
  }
}

TEST_F(EvaluationTest, SetListIsInTypeOrder) {
  TestObject object;
  // This is also the order of the blocks in an object's binary form, so reordering the list would
  // change the written bytes.
  std::vector<IParametrizableAgregation*> expected = {
      &object.Floats(), &object.Ints(), &object.Bools(), &object.Strings(), &object.Vectors()};
  EXPECT_EQ(std::vector<IParametrizableAgregation*>(object.agregations.begin(),
                                                     object.agregations.end()),
            expected);
}

class RegistryTest : public PatternsTest {};

TEST_F(RegistryTest, InsertionNeverReplaces) {
  TestObject first, second;
  // The result tells whether the entry was added; a name already taken gives false and keeps its
  // first object.
  EXPECT_TRUE(RegisterObject("obj", &first));
  EXPECT_FALSE(RegisterObject("obj", &second));
  EXPECT_EQ(FindObject("obj"), &first);
  EXPECT_EQ(FindObject("Obj"), nullptr);  // case-sensitive
  EXPECT_EQ(FindObject("obj "), nullptr);
}

TEST_F(RegistryTest, OrderedByBytes) {
  TestObject object;
  for (const char* name : {"b", "B", "a", "\xC3\xA9", "A1", "A"}) RegisterObject(name, &object);
  std::vector<std::string> names;
  for (const auto& [name, entry] : RegisteredObjects()) names.push_back(name);
  // Bytes compare unsigned: 0xC3 sorts after every ASCII letter.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "B", "a", "b", "\xC3\xA9"}));
}

TEST_F(RegistryTest, DestroyedObjectsLeaveTheRegistry) {
  TestObject survivor;
  {
    TestObject doomed;
    RegisterObject("doomed", &doomed);
    // One object under two names: its destruction has to remove both entries, not just the first
    // one found.
    RegisterObject("alias", &doomed);
    RegisterObject("survivor", &survivor);
  }
  EXPECT_EQ(FindObject("doomed"), nullptr);
  EXPECT_EQ(FindObject("alias"), nullptr);
  EXPECT_EQ(FindObject("survivor"), &survivor);

  // A reference to the destroyed object is now an unknown object.
  TestObject reader;
  reader.Floats().AddReference("p", "doomed", "x");
  EXPECT_EQ(reader.Floats().GetValue("p"), 0.0f);
  EXPECT_EQ(DebugLines(), std::vector<std::string>{"Error, unknown virtualvariable\n"});
}

TEST_F(RegistryTest, UnregisterByNameOnlyRemovesItsOwnEntry) {
  TestObject owner, other;
  RegisterObject("name", &owner);
  // The object passed must be the one registered under the name, so this call leaves the entry of
  // owner in place.
  UnregisterObject("name", &other);
  EXPECT_EQ(FindObject("name"), &owner);
  UnregisterObject("name", &owner);
  EXPECT_EQ(FindObject("name"), nullptr);
}

// The registry against a plain model under a long mixed run of
// registrations (aliases and null entries among them), removals by name,
// objects destroyed and made again at the same slots, and clears: the
// entries always match, and no entry outlives its object.
TEST_F(RegistryTest, EntriesFollowRegistrationsRemovalsAndDestroyedObjects) {
  // Fewer slots than the 12 names used below, so one object is often registered under several
  // names.
  constexpr int kSlots = 6;
  std::vector<std::unique_ptr<TestObject>> objects;
  for (int slot = 0; slot < kSlots; ++slot) objects.push_back(std::make_unique<TestObject>());
  std::map<std::string, CParametrizable*> model;
  // The fixed seed gives the same sequence on every run, so a failing step number can be
  // reproduced.
  std::mt19937 random(2024);
  auto pick = [&](int count) { return static_cast<int>(random() % count); };
  for (int step = 0; step < 4000; ++step) {
    const std::string name = "n" + std::to_string(pick(12));
    const int slot = pick(kSlots);
    CParametrizable* object = pick(10) == 0 ? nullptr : objects[slot].get();
    switch (pick(9)) {
      case 0:
      case 1:
      case 2:
      case 3:
        // emplace also keeps an existing entry and returns false in second, so it models both the
        // registry's contents and its return value.
        EXPECT_EQ(RegisterObject(name, object), model.emplace(name, object).second);
        break;
      case 4:
      case 5: {
        UnregisterObject(name, object);
        const auto entry = model.find(name);
        // A null object matches a null entry here, so removing by name with null takes out such an
        // entry in the model as well.
        if (entry != model.end() && entry->second == object) model.erase(entry);
        break;
      }
      case 6:
      case 7:
        // Must come before the slot is refilled, since it compares with the old address; it erases
        // every name of that object.
        std::erase_if(model, [&](const auto& entry) { return entry.second == objects[slot].get(); });
        // The new object is built before the old one is destroyed, so the two addresses differ.
        // Destroying the old one is what has to clear its registry entries.
        objects[slot] = std::make_unique<TestObject>();
        break;
      default:
        // One step in nine gets here and one in twenty of those clears, about 22 times in 4000
        // steps, which leaves the registry time to fill up between clears.
        if (pick(20) == 0) {
          ClearObjects();
          model.clear();
        }
        break;
    }
    // Checked after every step and fatal, so the run stops at the first operation where the two
    // differ.
    ASSERT_EQ(RegisteredObjects(), model) << "step " << step;
  }
  objects.clear();
  // Null entries belong to no object, so they are the only ones expected to remain once all
  // objects are gone.
  std::erase_if(model, [](const auto& entry) { return entry.second != nullptr; });
  EXPECT_EQ(RegisteredObjects(), model);
}

TEST_F(RegistryTest, ClearEmptiesAndLeavesObjectsAlive) {
  TestObject object;
  object.Floats().AddVariable("x", 1.0f);
  RegisterObject("o", &object);
  ClearObjects();
  EXPECT_TRUE(RegisteredObjects().empty());
  // The object can still be read after the clear, because the registry drops its entries without
  // owning what they point to.
  EXPECT_EQ(object.Floats().GetValue("x"), 1.0f);
}

// A set of many variables finds names through an index: the first of a
// name still wins, a variable added later is found, a name asked through
// another string of the same text is found, and a copy finds its own
// variables, not the original's.
TEST_F(EvaluationTest, LargeSetsFindTheFirstVariableOfANameAsSmallOnesDo) {
  CParametrizableAgregation<float> set;
  for (int i = 0; i < 40; ++i) set.AddVariable("v" + std::to_string(i), static_cast<float>(i));
  set.AddVariable("v7", 700.0f);  // a second "v7" never wins
  const std::string seven = "v7";
  for (int round = 0; round < 2; ++round) {  // the second round from the kept answers
    EXPECT_EQ(set.GetValue(seven), 7.0f);
    EXPECT_EQ(set.GetValue(std::string("v39")), 39.0f);
    EXPECT_EQ(set.FindVariable("v40"), nullptr);
  }
  set.AddVariable("v40", 40.0f);
  EXPECT_EQ(set.GetValue("v40"), 40.0f);
  EXPECT_EQ(set.GetValue(seven), 7.0f);

  CParametrizableAgregation<float> copy(set);
  ASSERT_TRUE(copy.SetValue("v3", -3.0f));
  EXPECT_EQ(copy.GetValue("v3"), -3.0f);
  EXPECT_EQ(set.GetValue("v3"), 3.0f);
  const auto* found = copy.FindVariable(seven);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &copy.variables[7]);
  CParametrizableAgregation<float> assigned;
  assigned.FindVariable(seven);
  assigned = set;
  EXPECT_EQ(assigned.FindVariable(seven), &assigned.variables[7]);
}

}  // namespace
}  // namespace Orka::Patterns::Testing
