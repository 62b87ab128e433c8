// Mosa::CImageBrowser: a grid of thumbnails, one per texture object, made by
// the thumbnail builder it is given (so the browser knows only CThumbnail).
// Thumbnails are laid out in rows from the top left; "U" and "D" scroll
// them by one row; a click on a thumbnail picks its texture object.
#pragma once

#include <string>

#include "controls/control.h"
#include "controls/handler.h"
#include "patterns/builder.h"

namespace Mosa {

class CTexture;
class CThumbnail;
class IImageBrowserHost;

class CImageBrowser : public Orka::App::CControl, public Orka::App::CHandler {
 public:
  static constexpr float kThumbnailWidth = 0.05f;
  static constexpr float kThumbnailHeight = 0.04f;
  static constexpr float kColumnStep = 0.055f;
  static constexpr float kRowStep = 0.044f;

  // builder (not owned) makes the thumbnails; host (not owned, may be null)
  // hears of picks.
  CImageBrowser(const Orka::Zef::CRect& rect, Orka::Patterns::IBuilder<CThumbnail>* builder,
                IImageBrowserHost* host = nullptr);

  // Releases every thumbnail; the picked texture stays.
  void Clear() override;

  // Adds a thumbnail of textureObject titled name and lays all thumbnails
  // out again from the top (which undoes any scrolling). Null when the
  // builder made none.
  CThumbnail* AddThumbnail(CTexture* textureObject, const std::string& name);
  // One row up or down: every thumbnail moves by the row step.
  void ScrollUp();
  void ScrollDown();
  // Clear, then one thumbnail (without a title) per texture-map entry, in
  // key order.
  void Refresh();
  // A thumbnail was clicked at a point inside it (null: outside): picks its
  // texture object; in either case the host lists the modifiers again.
  void PickTexture(CThumbnail* clicked);

  CTexture* pickedTexture = nullptr;  // not owned
  Orka::Patterns::IBuilder<CThumbnail>* thumbnailBuilder;

 protected:
  ~CImageBrowser() override = default;

 private:
  void Layout();
  void MoveRows(float dy);

  IImageBrowserHost* host_;
};

}  // namespace Mosa
