// The progress line of offline rendering: its wording, and one line per
// tenth of the length when standard error is not a terminal.
#include "platform/output/render_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Orka::Platform {
namespace {

// The rows pin down the rounding: 3.9667 of 30.72 is 12.9 %, cut to 12, so 100 % does not show
// early, while 12.3 s left is rounded up to 13. Time past the length stays at 100 %, and a
// negative rest shows as 0.
TEST(RenderProgressTest, LineWording) {
  const struct {
    uint64_t frames;
    double time, length, rate, left;
    const char* line;
  } cases[] = {
      {120, 3.9667, 30.72, 61.52, 12.3, "frame 120, 3.97 s, 12 % of 30.72 s, 61.5 frames/s, 13 s left"},
      {922, 30.7, 30.72, 70.0, 0.0, "frame 922, 30.70 s, 99 % of 30.72 s, 70.0 frames/s, 0 s left"},
      {10, 40.0, 30.0, 5.0, -3.0, "frame 10, 40.00 s, 100 % of 30.00 s, 5.0 frames/s, 0 s left"},
      {5, 0.1333, 0.0, 30.0, 0.0, "frame 5, 0.13 s, 30.0 frames/s"},  // no length known
      {1, 0.0, 10.0, 0.0, 0.0, "frame 1, 0.00 s, 0 % of 10.00 s"},    // no rate yet
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatRenderProgress(c.frames, c.time, c.length, c.rate, c.left), c.line);
}

// Reads back the whole file from its start; the rewind also allows reading on a stream that was
// just written to.
std::string Written(std::FILE* file) {
  std::string text;
  std::rewind(file);
  // An int keeps EOF apart from every byte value.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// The search resumes one character after each match, so overlapping matches count as well.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(RenderProgressTest, IntoAFileOneLinePerTenthThenTheTotal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The inner block ends the progress object's life before the file is read and closed.
    RenderProgress progress(file, false, 10);
    progress.SetLength(2.0);
    // Frame n is reported at (n - 1) / 10 s, so frame 3 at 0.20 s is the first to reach 10 % of 2
    // s, and frame 21 at 2.00 s reaches 100 %. The total counts 21 whole frames, hence 2.10 s.
    for (uint64_t frames = 1; frames <= 21; ++frames) progress.Update(frames, (frames - 1) / 10.0);
    progress.Finish(21);
    progress.Finish(21);  // once only
  }
  const std::string text = Written(file);
  std::fclose(file);
  EXPECT_EQ(Count(text, "\n"), 11u) << text;  // 10 %, 20 %, ..., 100 %, the total
  EXPECT_EQ(Count(text, "\r"), 0u);
  for (int percent = 10; percent <= 100; percent += 10)
    EXPECT_EQ(Count(text, ", " + std::to_string(percent) + " % of 2.00 s"), 1u) << percent << "\n" << text;
  EXPECT_NE(text.find("frame 3, 0.20 s, 10 % of 2.00 s"), std::string::npos) << text;
  EXPECT_NE(text.find("Rendered 21 frames (2.10 s) in "), std::string::npos) << text;
}

// No length is set here, so the line carries neither a percentage nor the time left.
TEST(RenderProgressTest, OnATerminalTheLineIsRewrittenInPlace) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    RenderProgress progress(file, true, 30);
    progress.Update(1, 0.0);  // the first update always shows
    progress.Finish(1);
  }
  const std::string text = Written(file);
  std::fclose(file);
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // prefix check.
  EXPECT_EQ(text.rfind("\rframe 1, 0.00 s", 0), 0u) << text;
  EXPECT_EQ(Count(text, "\n"), 2u) << "the open line is ended before the total: " << text;
}

}  // namespace
}  // namespace Orka::Platform
