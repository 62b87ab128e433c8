// The editor's thumbnail: a click picks its texture object.
#include "editor/my_thumbnail.h"

#include "editor/image_browser.h"

namespace Mosa {

void CMyThumbnail::OnLeftButtonDown(float x, float y) {
  auto* browser = dynamic_cast<CImageBrowser*>(parent);
  if (!browser) return;
  browser->PickTexture(Contains(x, y) ? this : nullptr);
}

}  // namespace Mosa
