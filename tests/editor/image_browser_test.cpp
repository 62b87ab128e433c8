// The image browser: thumbnails from its builder, the grid, scrolling by
// rows, clipping and picking.
#include "editor/image_browser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/my_thumbnail.h"
#include "editor/thumbnail.h"
#include "generators/texture.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Zef::CRect;

// The browser where the application puts it, with the editor's thumbnail
// builder, and five texture objects.
class ImageBrowserTest : public WidgetTest {
 protected:
  // The order is left, right, top, bottom: 0 to 0.28 across and 0.05 to 0.25 down.
  static constexpr CRect kBrowser{0.0f, 0.28f, 0.05f, 0.25f};

  void SetUp() override {
    WidgetTest::SetUp();
    browser = new CImageBrowser(kBrowser, &builder, &host);
    for (int i = 0; i < 5; ++i) {
      textures.push_back(std::make_unique<CTexture>());
      textures.back()->name = "T" + std::to_string(i);
    }
  }

  void AddAll() {
    // The empty title leaves each thumbnail's own name empty; the caption drawn then comes from
    // the texture object.
    for (const auto& texture : textures) browser->AddThumbnail(texture.get(), "");
  }

  CThumbnail* Thumbnail(size_t index) {
    return dynamic_cast<CThumbnail*>(browser->children.at(index));
  }

  // Left and top corners of every thumbnail.
  std::vector<std::pair<float, float>> Corners() {
    std::vector<std::pair<float, float>> corners;
    for (const Orka::App::CControl* child : browser->children)
      corners.emplace_back(child->left, child->top);
    return corners;
  }

  // A failed ASSERT leaves only this helper, not the calling test. It is still needed for the
  // sizes, as the loop indexes both lists by the length of the first.
  static void ExpectCorners(const std::vector<std::pair<float, float>>& got,
                            const std::vector<std::pair<float, float>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1e-6f) << "thumbnail " << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-6f) << "thumbnail " << i;
    }
  }

  Orka::Patterns::CBuilder<CThumbnail, CMyThumbnail> builder;
  CountingImageBrowserHost host;
  CImageBrowser* browser = nullptr;
  // Held by pointer so that the objects stay where they are when the vector grows; the thumbnails
  // and the pick refer to them by address.
  std::vector<std::unique_ptr<CTexture>> textures;
};

// Columns are 0.055 apart (0.05 wide plus a gap of 0.005) and rows 0.044 (0.04 high plus 0.004). A
// fifth column would start at 0.23 and end at 0.28, right on the browser's edge, and the fifth
// thumbnail goes to the next row instead.
const std::vector<std::pair<float, float>> kFiveCorners = {
    {0.01f, 0.058f}, {0.065f, 0.058f}, {0.12f, 0.058f}, {0.175f, 0.058f}, {0.01f, 0.102f}};

TEST_F(ImageBrowserTest, FiveTexturesFillOneRowOfFourAndBeginTheNext) {
  EXPECT_EQ(builder.GetName(), "Mosa::CMyThumbnail");
  AddAll();
  ExpectCorners(Corners(), kFiveCorners);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(Thumbnail(i)->right - Thumbnail(i)->left, 0.05f, 1e-6f);
    EXPECT_NEAR(Thumbnail(i)->bottom - Thumbnail(i)->top, 0.04f, 1e-6f);
    EXPECT_EQ(Thumbnail(i)->textureObject, textures[i].get());
    EXPECT_NE(dynamic_cast<CMyThumbnail*>(Thumbnail(i)), nullptr);
  }
}

TEST_F(ImageBrowserTest, DownThenUpRestoresTheLayoutAndANewThumbnailStartsFromTheTop) {
  AddAll();
  browser->ScrollDown();
  std::vector<std::pair<float, float>> moved = kFiveCorners;
  // Scrolling down adds one row's distance to the positions, so the thumbnails themselves move
  // down the screen.
  for (auto& corner : moved) corner.second += 0.044f;
  ExpectCorners(Corners(), moved);
  // The bottom edge must move with the top, or the thumbnail would change its height.
  EXPECT_NEAR(Thumbnail(0)->bottom, 0.058f + 0.044f + 0.04f, 1e-6f);

  browser->ScrollUp();
  ExpectCorners(Corners(), kFiveCorners);

  browser->ScrollDown();
  browser->ScrollDown();
  auto extra = std::make_unique<CTexture>();
  // Adding lays everything out again from the top. Had the two scrolls stayed in force, the sixth
  // thumbnail would be at 0.102 + 2 * 0.044 = 0.19 instead of 0.102.
  browser->AddThumbnail(extra.get(), "title");
  std::vector<std::pair<float, float>> six = kFiveCorners;
  six.emplace_back(0.065f, 0.102f);
  ExpectCorners(Corners(), six);
  EXPECT_EQ(Thumbnail(5)->name, "title");
}

TEST_F(ImageBrowserTest, AClickOnAThumbnailPicksItsTexture) {
  AddAll();
  ClickAt(0.14f, 0.07f);  // the third thumbnail
  EXPECT_EQ(browser->pickedTexture, textures[2].get());
  EXPECT_EQ(host.refreshes, 1);

  // Between thumbnails: nothing picked, nothing refreshed.
  ClickAt(0.118f, 0.07f);
  EXPECT_EQ(browser->pickedTexture, textures[2].get());
  EXPECT_EQ(host.refreshes, 1);

  // Clear keeps the pick.
  browser->Clear();
  EXPECT_TRUE(browser->children.empty());
  EXPECT_EQ(browser->pickedTexture, textures[2].get());
}

TEST_F(ImageBrowserTest, AThumbnailToldOfAPointOutsideItPicksNothingButRefreshes) {
  AddAll();
  // Calling the thumbnail directly skips the search for the control under the mouse. The thumbnail
  // checks the point against its own rectangle before picking, but the host's refresh does not
  // depend on that check.
  Thumbnail(1)->OnLeftButtonDown(0.5f, 0.5f);
  EXPECT_EQ(browser->pickedTexture, nullptr);
  EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ImageBrowserTest, AThumbnailScrolledBelowTheBrowserIsClippedButStillTakesClicks) {
  AddAll();
  for (int i = 0; i < 5; ++i) browser->ScrollDown();  // the first row at 0.278
  ASSERT_GT(Thumbnail(0)->top, kBrowser.bottom);

  Draw({browser});
  // Every thumbnail draws inside the browser's scissor rectangle
  // (0 to 286 across, 38 to 192 down: 0.28 * 1024 = 286.72, 0.05 * 768 = 38.4).
  const std::vector<DrawnRect> rects = DrawnRects(Device());
  int clipped = 0;
  for (const DrawnRect& rect : rects) {
    // The first row now starts at 0.278 * 768, about 213.5, and this limit is 207.36, so the
    // thumbnails lie on one side of it and the browser's frame on the other.
    if (rect.top < 0.27f * 768.0f) continue;  // the browser's own frame
    EXPECT_TRUE(rect.scissor);
    EXPECT_EQ(rect.scissorRect, (Orka::Platform::PixelRect{0, 38, 286, 192}));
    ++clipped;
  }
  // Without this, the test would pass even if no thumbnail had been drawn and the loop had checked
  // nothing.
  EXPECT_GT(clipped, 0);

  // The point is below the browser's bottom at 0.25 but inside the first thumbnail, which spans
  // 0.278 to 0.318. Clicks go by the thumbnail's rectangle, not by the clipped part that is
  // visible.
  ClickAt(0.03f, 0.29f);
  EXPECT_EQ(browser->pickedTexture, textures[0].get());
}

TEST_F(ImageBrowserTest, ThumbnailsShowTheirTexturesNameUnderThePicture) {
  browser->AddThumbnail(textures[3].get(), "");
  Draw({browser});
  const auto texts = Device().Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "T3");
  EXPECT_EQ(texts[0].color, 0xFF000000u);
  // The thumbnail's rectangle moved down by 0.025: its middle at y = 0.103.
  EXPECT_NEAR((texts[0].rect.top + texts[0].rect.bottom) / 2.0f, 0.103f * 768.0f, 1.0f);
  EXPECT_NEAR((texts[0].rect.left + texts[0].rect.right) / 2.0f, 0.035f * 1024.0f, 1.0f);
}

TEST_F(ImageBrowserTest, AThumbnailShowsItsTextureObjectsCurrentPicture) {
  Orka::Zef::CTexture picture;
  picture.SetDeviceTexture(
      Device().CreateTexture(4, 4, 1, Orka::Platform::Format::kA8R8G8B8, Orka::Platform::Pool::kManaged));
  // The texture object only borrows the picture, which lives on this test's stack.
  textures[0]->base = &picture;  // what an empty modifier stack yields
  CThumbnail* thumbnail = browser->AddThumbnail(textures[0].get(), "");
  Draw({browser});

  const std::vector<DrawnRect> inner = OfColor(DrawnRects(Device()), 0x00FFFFFF);
  ASSERT_EQ(inner.size(), 2u);  // the browser's, then the thumbnail's
  EXPECT_EQ(inner[1].texture, picture.GetDeviceTexture());
  // The inset is 0.005 across and 0.00667 down, which is the same 5.12 pixels both ways on a 1024
  // by 768 screen.
  EXPECT_TRUE(At(inner[1], CRect{0.015f, 0.055f, 0.058f + 0.006666667f, 0.098f - 0.006666667f}));
  // Not held after the drawing: the picture is the modifiers' to free.
  EXPECT_EQ(thumbnail->texture, nullptr);
  // The controls go while the picture still exists; it is destroyed at the end of this body,
  // before the fixture is torn down.
  Orka::App::ReleaseAllControls();
}

TEST_F(ImageBrowserTest, RefreshShowsEveryTextureOfTheMapInKeyOrder) {
  // The keys are entered in reverse and disagree with the textures' own names, so only ordering by
  // key gives the expected result.
  GetTextureMap()["b"] = textures[1].get();
  GetTextureMap()["a"] = textures[4].get();
  AddAll();
  // Five thumbnails are present beforehand, so ending with two shows that Refresh replaces the old
  // ones instead of adding to them.
  browser->Refresh();
  ASSERT_EQ(browser->children.size(), 2u);
  EXPECT_EQ(Thumbnail(0)->textureObject, textures[4].get());
  EXPECT_EQ(Thumbnail(1)->textureObject, textures[1].get());
  EXPECT_EQ(Thumbnail(0)->name, "");
  ExpectCorners(Corners(), {kFiveCorners[0], kFiveCorners[1]});
}

}  // namespace
}  // namespace Mosa::Testing
