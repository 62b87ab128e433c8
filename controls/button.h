// CButton: a captioned grey button. It reports its events to its handlers
// like any control; it draws a black frame, a grey face and its caption, and
// neither its texture nor children.
#pragma once

#include <string>

#include "controls/control.h"

namespace Orka::App::Controls {

class CButton : public CControl {
 public:
  explicit CButton(const Zef::CRect& rect);
  CButton(const Zef::CRect& rect, std::string caption);

  void Draw() override;

  std::string text = "NULL TEXT";  // the caption

 protected:
  ~CButton() override = default;
};

}  // namespace Orka::App::Controls
