// CPanel: a control that listens to the controls it holds.
#include "controls/panel.h"

namespace Orka::App::Controls {

CPanel::CPanel(const Zef::CRect& rect) : CControl(rect) {}

}  // namespace Orka::App::Controls
