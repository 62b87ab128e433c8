// The picture area of a back buffer and the conversion of mouse positions
// to picture-normalised coordinates, windowed and full screen.
#include <gtest/gtest.h>

#include "app/input_routing.h"
#include "engine/zef.h"
#include "tests/app/app_test_support.h"

namespace Orka::Testing {
namespace {

TEST(PictureAreaTest, IsTheLargestCentred4To3Rectangle) {
  struct Case {
    uint32_t width, height;
    Platform::Viewport expected;
  };
  // The tall case fixes the margin first: 801 * 3 / 4 = 600.75, the margin 149.625 becomes 149,
  // and the height is 900 - 2 * 149 = 602. The wide case fixes the width first, so 1000x10 gives
  // 13 and not 1000 - 2 * 493 = 14.
  const Case cases[] = {
      {1024, 768, {0, 0, 1024, 768, 0.0f, 1.0f}},  // exactly 4:3: all of it
      {1600, 900, {200, 0, 1200, 900, 0.0f, 1.0f}},   // wide: bars left and right
      {800, 900, {0, 150, 800, 600, 0.0f, 1.0f}},     // tall: bars above and below
      {801, 900, {0, 149, 801, 602, 0.0f, 1.0f}},     // margin 149.625 truncated
      {1023, 768, {0, 0, 1023, 768, 0.0f, 1.0f}},     // a hair taller than 4:3
      {1025, 768, {0, 0, 1024, 768, 0.0f, 1.0f}},     // a hair wider: (1025-1024)/2 = 0
      {1000, 10, {493, 0, 13, 10, 0.0f, 1.0f}},       // 4*10/3 = 13.33 truncated
      {0, 0, {0, 0, 0, 0, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Zef::ComputePictureArea(c.width, c.height), c.expected)
        << c.width << "x" << c.height;
  }
}

TEST(MouseConversionTest, MapsPixelsToThePicture) {
  struct Case {
    const char* what;
    int16_t x, y;
    bool windowed;
    uint32_t width, height;
    App::CPicturePoint expected;
  };
  // Windowed positions are measured from the picture's edge and divided by its size, so x = 100 in
  // a 1600 wide buffer gives (100 - 200) / 1200. Full screen divides by the whole buffer, so x =
  // 200 gives 200 / 1600 = 0.125. Nothing is clamped, and the bars give values below 0 or above 1.
  const Case cases[] = {
      {"4:3 windowed, centre", 512, 384, true, 1024, 768, {0.5f, 0.5f}},
      {"4:3 full screen agrees", 512, 384, false, 1024, 768, {0.5f, 0.5f}},
      {"4:3 origin", 0, 0, true, 1024, 768, {0.0f, 0.0f}},
      {"wide windowed: picture left edge", 200, 0, true, 1600, 900, {0.0f, 0.0f}},
      {"wide windowed: picture right edge", 1400, 900, true, 1600, 900, {1.0f, 1.0f}},
      {"wide windowed: left bar is negative", 100, 450, true, 1600, 900, {-100.0f / 1200, 0.5f}},
      {"wide full screen: whole buffer", 200, 450, false, 1600, 900, {0.125f, 0.5f}},
      {"tall windowed: top bar is negative", 400, 0, true, 800, 900, {0.5f, -0.25f}},
      {"tall windowed: bottom bar above 1", 400, 900, true, 800, 900, {0.5f, 1.25f}},
      {"tall full screen", 400, 450, false, 800, 900, {0.5f, 0.5f}},
      {"negative pixels stay negative", -512, -384, true, 1024, 768, {-0.5f, -0.5f}},
      {"past the window, unclamped", 2048, 1536, false, 1024, 768, {2.0f, 2.0f}},
  };
  for (const Case& c : cases) {
    const Platform::Viewport area = Zef::ComputePictureArea(c.width, c.height);
    // The viewport's position and size become edges, in the order left, right, top, bottom.
    const Zef::CRect picture{static_cast<float>(area.x),
                             static_cast<float>(area.x + area.width),
                             static_cast<float>(area.y),
                             static_cast<float>(area.y + area.height)};
    const App::CPicturePoint point = App::ToPicturePoint(
        c.x, c.y, c.windowed, picture, Platform::SurfaceDesc{{}, c.width, c.height});
    // Quotients such as -100 / 1200 have no exact float value, so the comparison allows a few
    // units of rounding.
    EXPECT_FLOAT_EQ(point.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(point.y, c.expected.y) << c.what;
  }
}

// An empty picture or buffer would mean dividing by zero, so both modes have to answer with the
// origin instead.
TEST(MouseConversionTest, WithoutAPictureEveryPositionIsTheOrigin) {
  EXPECT_EQ(App::ToPicturePoint(10, 20, true, Zef::CRect{}, Platform::SurfaceDesc{}),
            (App::CPicturePoint{0.0f, 0.0f}));
  EXPECT_EQ(App::ToPicturePoint(10, 20, false, Zef::CRect{}, Platform::SurfaceDesc{}),
            (App::CPicturePoint{0.0f, 0.0f}));
}

using MouseMessageTest = AppFixture;

// The 1600x900 picture starts at 200 and is 1200 wide, so x is (500 - 200) / 1200 = 0.25 and y is
// 225 / 900 = 0.25. Before the first move the position is 0.
TEST_F(MouseMessageTest, AMouseMoveStoresTheConvertedPosition) {
  Start(true, 1600, 900);
  EXPECT_EQ(app->GetMouseX(), 0.0f);
  framework.SendMouseMove(500, 225);
  EXPECT_FLOAT_EQ(app->GetMouseX(), 0.25f);
  EXPECT_FLOAT_EQ(app->GetMouseY(), 0.25f);
  EXPECT_EQ(log.back(), "app.move" + Point(0.25f, 0.25f));
}

// The same pixel as above now gives x = 0.3125, as the bars count as part of the area. y is equal
// in both modes because the picture fills the full height.
TEST_F(MouseMessageTest, FullScreenUsesTheWholeBackBuffer) {
  Start(false, 1600, 900);
  framework.SendMouseMove(500, 225);
  EXPECT_FLOAT_EQ(app->GetMouseX(), 500.0f / 1600);
  EXPECT_FLOAT_EQ(app->GetMouseY(), 0.25f);
}

}  // namespace
}  // namespace Orka::Testing
