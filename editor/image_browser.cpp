// The image browser: thumbnails made by a builder, their grid layout,
// scrolling by rows and picking.
#include "editor/image_browser.h"

#include <vector>

#include "editor/image_browser_host.h"
#include "editor/thumbnail.h"
#include "generators/texture.h"

namespace Mosa {

using Orka::Zef::CRect;

namespace {
// The first thumbnail's distance from the browser's left and top edges.
constexpr float kMarginX = 0.01f;
constexpr float kMarginY = 0.008f;
}  // namespace

CImageBrowser::CImageBrowser(const CRect& rect, Orka::Patterns::IBuilder<CThumbnail>* builder,
                             IImageBrowserHost* host)
    : CControl(rect), thumbnailBuilder(builder), host_(host) {}

// The list is swapped out before anything is released, so children is already empty while the
// thumbnails go. Each one loses its parent first, because a released thumbnail may no longer point
// at the browser.
void CImageBrowser::Clear() {
  std::vector<CControl*> thumbnails;
  thumbnails.swap(children);
  for (CControl* thumbnail : thumbnails) {
    thumbnail->parent = nullptr;
    thumbnail->Release();
  }
}

CThumbnail* CImageBrowser::AddThumbnail(CTexture* textureObject, const std::string& title) {
  CThumbnail* thumbnail = thumbnailBuilder ? thumbnailBuilder->Create() : nullptr;
  if (!thumbnail) return nullptr;
  thumbnail->textureObject = textureObject;
  thumbnail->name = title;
  AddChild(thumbnail);
  // Every thumbnail is placed again, since positions depend only on the order of children.
  Layout();
  return thumbnail;
}

// With left 0 and right 0.28 the columns start at 0.01, 0.065, 0.12 and 0.175; the next x, 0.23,
// plus the step passes 0.28, so the row ends. A row holds at least one thumbnail however narrow
// the browser is.
void CImageBrowser::Layout() {
  float x = left + kMarginX, y = top + kMarginY;
  for (CControl* child : children) {
    child->left = x;
    child->right = x + kThumbnailWidth;
    child->top = y;
    child->bottom = y + kThumbnailHeight;
    x += kColumnStep;
    if (x + kColumnStep > right) {
      x = left + kMarginX;
      y += kRowStep;
    }
  }
}

void CImageBrowser::MoveRows(float dy) {
  for (CControl* child : children) {
    child->top += dy;
    child->bottom += dy;
  }
}

// y grows downwards, so a negative step moves the rows up. No limit is kept at either end.
void CImageBrowser::ScrollUp() { MoveRows(-kRowStep); }

void CImageBrowser::ScrollDown() { MoveRows(kRowStep); }

void CImageBrowser::Refresh() {
  Clear();
  for (const auto& [key, textureObject] : GetTextureMap()) AddThumbnail(textureObject, "");
}

void CImageBrowser::PickTexture(CThumbnail* clicked) {
  // A click outside leaves the earlier pick in place.
  if (clicked) pickedTexture = clicked->textureObject;
  if (host_) host_->RefreshTextureModifierList();
}

}  // namespace Mosa
