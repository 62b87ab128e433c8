// Mosa::CMyThumbnail: the editor's thumbnail. A click on it picks its
// texture object in the browser that holds it, and the application then
// lists the picked texture's modifiers.
#pragma once

#include "editor/thumbnail.h"

namespace Mosa {

class CMyThumbnail : public CThumbnail {
 public:
  static constexpr const char* kClassName = "Mosa::CMyThumbnail";

  CMyThumbnail() = default;

  void OnLeftButtonDown(float x, float y) override;

 protected:
  ~CMyThumbnail() override = default;
};

}  // namespace Mosa
