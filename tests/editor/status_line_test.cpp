// The status line: the message it shows, how long, in which colour, and
// the errors of the debug output reaching it.
#include "editor/status_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;

TEST(StatusLineTest, AMessageBecomesOneLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"Saved demo.dem (19 KB)", "Saved demo.dem (19 KB)"},
      {"ERROR: image file a.png cannot be decoded\n", "ERROR: image file a.png cannot be decoded"},
      {"\n\nfx.fx: technique \"Specular\" does not link\r\n0:3(1): error: x\n",
       "fx.fx: technique \"Specular\" does not link (1 more line on standard error)"},
      {"a\nb\n\nc", "a (2 more lines on standard error)"},
      {"", ""},
      {"\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CStatusLine::OneLine(c.text), c.line) << c.text;
}

TEST(StatusLineTest, AMessageShowsForTenSecondsUntilTheNextTakesItsPlace) {
  Orka::Platform::ScopedRecordingServices services;
  CStatusLine line;
  EXPECT_EQ(line.Text(), "");
  services.timer.Set(0xFFFFF000u);  // the timer wraps while it shows
  line.Say("Saved demo.dem (1 KB)");
  EXPECT_EQ(line.GetKind(), CStatusLine::Kind::kNote);
  services.timer.Advance(CStatusLine::kShownMs - 1);
  EXPECT_EQ(line.Text(), "Saved demo.dem (1 KB)");
  line.Say("Could not save x.dem", CStatusLine::Kind::kError);
  services.timer.Advance(CStatusLine::kShownMs - 1);
  EXPECT_EQ(line.Text(), "Could not save x.dem");
  EXPECT_EQ(line.GetKind(), CStatusLine::Kind::kError);
  services.timer.Advance(1);
  EXPECT_EQ(line.Text(), "");
}

TEST(StatusLineTest, AHeldMessageShowsFirstAndTheNewestErrorReportedMeanwhileAfterIt) {
  Orka::Platform::ScopedRecordingServices services;
  CStatusLine line;
  services.timer.Set(0xFFFFFF00u);  // the hold spans the timer's wrap
  line.Hold("Deleted operator Sum; still referred to by effect Rock", CStatusLine::Kind::kError,
            4000);
  services.timer.Advance(100);
  line.Report("Error, cyclic virtualvariable\n");
  services.timer.Advance(1000);
  line.Report("Error, unknown virtualvariable\n");
  services.timer.Advance(2899);
  EXPECT_EQ(line.Text(), "Deleted operator Sum; still referred to by effect Rock");
  services.timer.Advance(1);
  // The newest error reported during the hold, for the rest of its own time.
  EXPECT_EQ(line.Text(), "Error, unknown virtualvariable");
  EXPECT_EQ(line.GetKind(), CStatusLine::Kind::kError);
  services.timer.Advance(CStatusLine::kShownMs - 2900);
  EXPECT_EQ(line.Text(), "");
  // After the hold, errors take the line at once again.
  line.Report("ERROR: image file a.jpg cannot be opened\n");
  EXPECT_EQ(line.Text(), "ERROR: image file a.jpg cannot be opened");

  // What a command says is never held back.
  line.Hold("Deleted mesh Rock; still referred to by effect E", CStatusLine::Kind::kError, 4000);
  line.Say("Deleted mesh Spare");
  EXPECT_EQ(line.Text(), "Deleted mesh Spare");
  EXPECT_EQ(line.GetKind(), CStatusLine::Kind::kNote);
  line.Report("Error, unknown virtualvariable\n");
  EXPECT_EQ(line.Text(), "Error, unknown virtualvariable");
}

TEST(StatusLineTest, ErrorsOfTheDebugOutputShowAndPassOnUnchanged) {
  Orka::Platform::ScopedRecordingServices services;
  Orka::Platform::RecordingDebugOutput next;
  CStatusLine line;
  CStatusErrors errors(next, line);
  errors.Debug("Rendered 3 frames\n");
  errors.Diagnostic("Reading texture file a.png\n");
  EXPECT_EQ(line.Text(), "");  // neither is an error
  errors.Error("Error, unknown virtualvariable\n");
  errors.Print("RD type float\n");
  EXPECT_EQ(line.Text(), "Error, unknown virtualvariable");
  EXPECT_EQ(line.GetKind(), CStatusLine::Kind::kError);
  EXPECT_THAT(next.debug, ElementsAre("Rendered 3 frames\n", "Reading texture file a.png\n",
                                      "Error, unknown virtualvariable\n"));
  EXPECT_THAT(next.printed, ElementsAre("RD type float\n"));
}

class StatusLineDrawingTest : public WidgetTest {};

TEST_F(StatusLineDrawingTest, DrawsItsBarAndTextOnlyWhileItHasAMessage) {
  CStatusLine line;
  Device().ClearLog();
  line.Draw();
  EXPECT_TRUE(Device().Texts().empty());
  EXPECT_TRUE(Device().Draws().empty());

  struct Case {
    CStatusLine::Kind kind;
    Orka::Platform::Color color;
  };
  for (const Case& c : {Case{CStatusLine::Kind::kNote, 0xFF000000u},
                        Case{CStatusLine::Kind::kError, 0xFFC00000u}}) {
    line.Say("Saved demo.dem (1 KB)", c.kind);
    Device().ClearLog();
    line.Draw();
    ASSERT_EQ(Device().Texts().size(), 1u);
    EXPECT_EQ(Device().Texts()[0].text, "Saved demo.dem (1 KB)");
    EXPECT_EQ(Device().Texts()[0].color, c.color);
    const std::vector<DrawnRect> bars = DrawnRects(Device());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_TRUE(At(bars[0], CStatusLine::kRect));
  }
}

}  // namespace
}  // namespace Mosa::Testing
