// A model from a modelling program into the editor's real window, as a
// user brings it: mosa-import converts a glTF file (a textured wall, a
// turning box and a camera moving over one second) into flyby.ksc in the
// demo folder; in the editor (under an Xvfb server of its own, driven by
// xdotool) the user types flyby.ksc into the File panel's scene file box
// and clicks "Import Scene", picks the new group KSC_flyby in the Groups
// panel, plays it, pauses, and clicks the timeline's ruler to see it at
// two times. The pictures at those times show both models, seen from
// where the camera is then, and match golden pictures. Every step waits
// for what it expects on the screen with a deadline; screenshots go to
// import-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/image_file.h"
#include "tests/support/child_process.h"
#include "tests/support/editor_session.h"
#include "tests/support/golden_image.h"
#include "tests/support/wall_and_crate.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;

void Keep(const Image& shot, const std::string& name) {
  KeepShot(shot, "import-window-out", name);
}

// The File panel's scene file box, its button, and the Groups panel's list.
constexpr Place kSceneFileBox{0.1825f, 0.1667f}, kImportScene{0.0625f, 0.1667f};
constexpr float kGroupListLeft = 0.0f, kGroupListTop = 0.05f;
// The timeline's ruler above its strip: the strip runs over the shown
// group's length from kStripLeft to kStripRight; left of it, the start.
constexpr Place kRulerStart{0.305f, kRulerY}, kRulerHalfway{0.65f, kRulerY};

// The scene's camera starts 3 to the left of the file's (and moves 2 to
// the right and back): both models lie right of the editor's panels, which
// cover the left of the picture, at both times.
constexpr float kCameraX = -3.0f;

// Where the preview's picture shows between the controls (and above the
// status line, which says what the import did).
const PixelRegion kPicture = Area(0.3f, 1.0f, 0.05f, 0.672f);

// The models in a picture of the preview, left to right: the engine lights
// them in its red diffuse colour (red without green or blue) over the grey
// background, and the columns holding such pixels make one run a model.
struct Model {
  int left = 0, right = 0;  // columns
  size_t pixels = 0;
  double centreX = 0;
};
std::vector<Model> Models(const Image& picture) {
  auto lit = [](uint32_t argb) {
    const int r = argb >> 16 & 255, g = argb >> 8 & 255, b = argb & 255;
    return r > 16 && g < 16 && b < 16;
  };
  std::vector<Model> models;
  bool inModel = false;
  for (int x = 0; x < static_cast<int>(picture.width); ++x) {
    size_t column = 0;
    for (uint32_t y = 0; y < picture.height; ++y)
      column += lit(picture.argb[y * picture.width + x]);
    if (!column) {
      inModel = false;
      continue;
    }
    if (!inModel) models.push_back(Model{x, x, 0, 0});
    inModel = true;
    Model& model = models.back();
    model.right = x;
    model.pixels += column;
    model.centreX += static_cast<double>(column) * x;
  }
  for (Model& model : models) model.centreX /= static_cast<double>(model.pixels);
  return models;
}

Image Cut(const Image& shot, const PixelRegion& region) {
  Image part;
  part.width = static_cast<uint32_t>(region.width);
  part.height = static_cast<uint32_t>(region.height);
  part.argb.reserve(size_t{part.width} * part.height);
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x)
      part.argb.push_back(0xFF000000u | RgbAt(shot, x, y));
  return part;
}

class GoldenImportWindow : public XWindowTest {};

TEST_F(GoldenImportWindow, AnImportedSceneFileIsPickedAndPlayedInTheTimeline) {
  if (!std::filesystem::exists(MosaImportProgram())) GTEST_SKIP() << "no mosa-import built";

  // The demo folder: the converted scene, the picture it names, the shaders.
  TempFolder work;
  std::ofstream(work.File("flyby.gltf"), std::ios::binary) << WallAndCrate::Gltf(kCameraX);
  const ChildOutcome converted =
      RunChild({MosaImportProgram(), work.File("flyby.gltf"), work.File("flyby.ksc")});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  ASSERT_TRUE(WallAndCrate::WriteChecker(work.File("checker.png")));
  std::filesystem::copy_file(std::string(MOSA_SOURCE_DIR) + "/samples/BasicShaders.fx",
                             work.File("BasicShaders.fx"));

  EditorSession editor(display->Display(), screen.get(), work.Path());
  Image previous;
  ASSERT_TRUE(editor.StartOnEmptyFolder(&previous));
  Keep(previous, "01_started");

  // File, the scene file's name typed into its box, "Import Scene".
  editor.Click(kFileTab);
  editor.Retype(kSceneFileBox, 9, "flyby.ksc");
  editor.Click(kImportScene);
  Image shot = editor.Settle();
  ASSERT_FALSE(shot.argb.empty()) << "the editor stopped answering";
  Keep(shot, "02_imported");
  EXPECT_FALSE(MessageShown(shot)) << "the import put up a message";

  // The Groups panel lists KSC_flyby after "main"; picked, the timeline
  // shows its effects and the preview draws it at 0 s.
  editor.Click(kGroupsTab);
  editor.Click(Row(kGroupListLeft, kGroupListTop, 1));
  shot = editor.Settle();
  ASSERT_FALSE(shot.argb.empty());
  Keep(shot, "03_group_shown");
  EXPECT_GT(DifferingShare(previous, shot, kTimeline), 0.0) << "the timeline shows no new group";
  EXPECT_GT(DifferingShare(previous, shot, kPicture), 0.0) << "the preview draws nothing";
  previous = shot;

  // Played, the picture moves; paused, it stands wherever it got to.
  editor.Click(kPlay);
  shot = editor.WaitForChange(previous, kPicture);
  ASSERT_FALSE(shot.argb.empty()) << "Play moves nothing";
  Keep(shot, "04_playing");
  editor.Click(kPlay);
  previous = editor.Settle();
  ASSERT_FALSE(previous.argb.empty());

  // A click on the ruler halfway seeks to about 0.5 s, where the camera is
  // furthest to the right; one left of the strip seeks back to the start.
  struct Seek {
    Place ruler;
    const char* name;
  };
  Image pictures[2];
  const Seek seeks[] = {{kRulerHalfway, "imported_window_0.5s"},
                        {kRulerStart, "imported_window_0s"}};
  for (int k = 0; k < 2; ++k) {
    // The picture once the click is handled (the settled round trip
    // comes after it).
    editor.Click(seeks[k].ruler);
    shot = editor.Settle();
    ASSERT_FALSE(shot.argb.empty()) << seeks[k].name;
    Keep(shot, seeks[k].name);
    pictures[k] = Cut(shot, kPicture);
  }

  // Both models in each picture, further left in the one taken with the
  // camera 2 to the right: the wall by 170 pixels, the box, further off,
  // by 130.
  const std::vector<Model> halfway = Models(pictures[0]), start = Models(pictures[1]);
  ASSERT_EQ(halfway.size(), 2u) << "the wall and the box at 0.5 s";
  ASSERT_EQ(start.size(), 2u) << "the wall and the box at 0 s";
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_GT(halfway[m].pixels, 5000u) << m;
    EXPECT_GT(start[m].pixels, 5000u) << m;
    EXPECT_LT(halfway[m].centreX, start[m].centreX - 100) << m;
  }
  EXPECT_GT(start[0].right - start[0].left, start[1].right - start[1].left)
      << "the wall, nearer, is the wider";

  for (int k = 0; k < 2; ++k)
    EXPECT_TRUE(Orka::Testing::MatchesGolden("editor", seeks[k].name, pictures[k].width,
                                             pictures[k].height, pictures[k].argb));

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

}  // namespace
}  // namespace Mosa::Testing
