// The application base: its registration and its base behaviour.
#include "app/application.h"

#include "app/frame_glue.h"
#include "controls/control.h"
#include "platform/framework.h"

namespace Orka::App {

namespace {
// Holds the pointer to the live application: the constructor sets it and installs the glue
// callbacks, and the glue functions find the object through GetApplication().
CApplication* g_application = nullptr;
}  // namespace

CApplication* GetApplication() { return g_application; }

CApplication::CApplication() {
  g_application = this;
  SetGlue(MakeFrameGlue());
}

CApplication::~CApplication() {
  // Shutdown comes first because the device-loss callbacks return early once g_application is
  // null.
  if (Platform::Framework* framework = Platform::GetFramework()) framework->Shutdown();
  if (g_application == this) g_application = nullptr;
}

int CApplication::OnFrameRender(double /*time*/, const std::string& /*frameStats*/) { return 0; }

int CApplication::OnPreRender(double /*time*/) { return 0; }

void CApplication::SetFocus(CControl* control) { MoveFocus(control); }

}  // namespace Orka::App
