// The sync panel: its rows show each track's value at the preview time,
// Set Key and Delete Key key the picked track on the preview's row with
// the interpolation picked, and a value box without a number keys nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/sync.h"
#include "editor/sync_panel.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;

class SyncPanelTest : public ::testing::Test {
 protected:
  SyncPanelTest() {
    GetSync().Reset();  // 16 rows a second
    GetSync().AddTrack("fade");
    GetSync().AddTrack("cam:x");
    controls = panel.Build();
  }
  ~SyncPanelTest() override {
    for (Orka::App::CControl* control : controls) control->Release();
    GetSync().Reset();
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const auto& item : panel.trackList->items) rows.push_back(item.text);
    return rows;
  }

  CSyncPanel panel{GetSync()};
  std::vector<Orka::App::CControl*> controls;
};

TEST_F(SyncPanelTest, RowsShowEveryTrackAtThePreviewTimeAndTheRow) {
  ASSERT_TRUE(GetSync().Track(1).SetKeys({{0, 0.0f, SyncInterpolation::kLinear}, {32, 1.0f}}));
  panel.Refresh(1.0, "sync: connected to localhost:1338");
  EXPECT_THAT(Rows(), ElementsAre("fade = 0", "cam:x = 0.5"));
  EXPECT_EQ(panel.statusLine->text, "row 16  sync: connected to localhost:1338");
  GetSync().AddTrack("late");  // a track made later joins the list
  panel.Refresh(2.5, "");
  EXPECT_THAT(Rows(), ElementsAre("fade = 0", "cam:x = 1", "late = 0"));
  EXPECT_EQ(panel.statusLine->text, "row 40");
}

TEST_F(SyncPanelTest, SetKeyPutsTheValueOnThePreviewRowWithThePickedInterpolation) {
  EXPECT_FALSE(panel.SetKeyAt(0.0));  // nothing picked
  panel.OnControlSelect(CSyncPanel::kIdTracks, 1);
  EXPECT_EQ(panel.PickedTrack(), 1);

  panel.valueBox->SetText("0.25");
  panel.OnControlLeftDown(CSyncPanel::kIdInterpolation, 0, 0);
  panel.OnControlLeftDown(CSyncPanel::kIdInterpolation, 0, 0);
  EXPECT_EQ(panel.interpolationButton->text, "smooth");
  panel.cursorTime = 0.5;  // row 8
  panel.OnControlLeftDown(CSyncPanel::kIdSetKey, 0, 0);
  EXPECT_THAT(GetSync().Track(1).Keys(), ElementsAre(CSyncKey{8, 0.25f, SyncInterpolation::kSmooth}));

  for (const char* text : {"", "x", "1.5x", "nan", "inf"}) {
    panel.valueBox->SetText(text);
    EXPECT_FALSE(panel.SetKeyAt(1.0)) << text;
  }
  EXPECT_EQ(GetSync().Track(1).Keys().size(), 1u);
  for (int i = 0; i < 2; ++i) panel.OnControlLeftDown(CSyncPanel::kIdInterpolation, 0, 0);
  EXPECT_EQ(panel.interpolationButton->text, "step");  // round again

  panel.OnControlLeftDown(CSyncPanel::kIdDeleteKey, 0, 0);
  EXPECT_TRUE(GetSync().Track(1).Keys().empty());
}

}  // namespace
}  // namespace Mosa::Testing
