// CPanel: a control that is also a handler, so that it can listen to the
// controls it holds. It adds nothing else; editor panels with behaviour of
// their own derive from it. Plain containers are bare CControl objects.
#pragma once

#include "controls/control.h"
#include "controls/handler.h"

namespace Orka::App::Controls {

class CPanel : public CControl, public CHandler {
 public:
  explicit CPanel(const Zef::CRect& rect);

 protected:
  ~CPanel() override = default;
};

}  // namespace Orka::App::Controls
