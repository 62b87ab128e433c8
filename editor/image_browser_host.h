// Mosa::IImageBrowserHost: what the image browser tells the application that
// holds it. A click on a thumbnail may change the picked texture, after which
// the application lists the picked texture's modifiers again. The editor
// application implements it; tests give the browser a stand-in.
#pragma once

namespace Mosa {

class IImageBrowserHost {
 public:
  // A thumbnail was clicked (the picked texture may have changed).
  virtual void RefreshTextureModifierList() = 0;

 protected:
  ~IImageBrowserHost() = default;
};

}  // namespace Mosa
