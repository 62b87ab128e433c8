// The parameter list's rows: names and texts of every parameter type, and
// the refresh in place of values that follow a source as the preview plays.
#include "editor/parameter_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/list.h"
#include "patterns/parametrizable.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::Controls::CList;
using Patterns::CParametrizableAgregation;
using Patterns::IVariableDescription;
using ::testing::ElementsAre;

// A value source that changes as a clock would.
class Ticking final : public Patterns::IRunable<float> {
 public:
  float Run() override { return now; }
  float now = 0.5f;
};

class ParameterRowsTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    object.CParametrizableAgregation<bool>::AddVariable("on", true);
    object.CParametrizableAgregation<std::string>::AddVariable("mesh_id", "box");
    object.CParametrizableAgregation<float>::AddSource("beat", &beat);
    object.CParametrizableAgregation<int>::AddVariable("count", 3);
    object.CParametrizableAgregation<Math::TVector3<float>>::AddVariable("pos", {1, 2, 3});
    list = new CList(Zef::CRect{0.0f, 0.3f, 0.5f, 0.93f});
    for (IVariableDescription* variable : Variables()) {
      list->AddItem(Mosa::ParameterRowText(*variable), variable);
    }
    list->AddItem("no variable", nullptr);
  }
  std::vector<IVariableDescription*> Variables() {
    return {&object.CParametrizableAgregation<bool>::variables[0],
            &object.CParametrizableAgregation<std::string>::variables[0],
            &object.CParametrizableAgregation<float>::variables[0],
            &object.CParametrizableAgregation<int>::variables[0],
            &object.CParametrizableAgregation<Math::TVector3<float>>::variables[0]};
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& item : list->items) texts.push_back(item.text);
    return texts;
  }

  Ticking beat;
  Patterns::CParametrizable object;
  CList* list = nullptr;
};

TEST_F(ParameterRowsTest, EveryTypeHasItsNameAndRowText) {
  EXPECT_THAT(Texts(), ElementsAre("on = 1", "mesh_id = box", "beat = 0.5", "count = 3",
                                   "pos = [1,2,3]", "no variable"));
  EXPECT_EQ(Mosa::ParameterName(Variables()[1]), "mesh_id");
  EXPECT_EQ(Mosa::ParameterName(nullptr), "");
}

TEST_F(ParameterRowsTest, ARefreshShowsTheValuesNowAndKeepsTheRowsAndTheSelection) {
  list->GetItem(3);
  list->topIndex = 1;
  EXPECT_FALSE(Mosa::RefreshParameterValues(*list)) << "nothing changed";
  beat.now = 0.75f;
  object.CParametrizableAgregation<int>::SetValue("count", 4);
  EXPECT_TRUE(Mosa::RefreshParameterValues(*list));
  EXPECT_THAT(Texts(), ElementsAre("on = 1", "mesh_id = box", "beat = 0.75", "count = 4",
                                   "pos = [1,2,3]", "no variable"));
  EXPECT_EQ(list->selectedIndex, 3);
  EXPECT_EQ(list->topIndex, 1);
  EXPECT_EQ(list->items[3].data, Variables()[3]);
}

}  // namespace
}  // namespace Orka::Testing
