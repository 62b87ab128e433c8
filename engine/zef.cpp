// The engine object: start-up through the framework, the picture area and
// the engine's part of device resets and losses.
#include "engine/zef.h"

#include "platform/services.h"

namespace Orka::Zef {

namespace {
CZef* g_engine = nullptr;

constexpr uint32_t kSuggestedWidth = 1024;
constexpr uint32_t kSuggestedHeight = 768;
}  // namespace

CZef* GetEngine() { return g_engine; }

Platform::Viewport ComputePictureArea(uint32_t width, uint32_t height) {
  Platform::Viewport area;
  const double w = width, h = height;
  const double margin = (h - 0.75 * w) / 2.0;
  if (margin > 0.0) {
    // Taller than 4:3: bars above and below.
    const auto m = static_cast<uint32_t>(margin);
    area.x = 0;
    area.y = m;
    area.width = width;
    area.height = height - 2 * m;
  } else {
    // 4:3 or wider: bars left and right.
    area.height = height;
    area.width = static_cast<uint32_t>(4ull * height / 3);
    area.x = (width - area.width) / 2;
    area.y = 0;
  }
  area.minZ = 0.0f;
  area.maxZ = 1.0f;
  return area;
}

CZef::CZef() { g_engine = this; }

CZef::~CZef() {
  if (g_engine == this) g_engine = nullptr;
}

int CZef::Run(bool fullScreen) {
  Platform::Framework* framework = Platform::GetFramework();
  if (!framework) {
    Platform::DebugString("No framework to run on\n");
    return -1;
  }
  framework->SetCallbacks(glue_);
  framework->SetCursorSettings(!fullScreen, !fullScreen);
  framework->Init(true, true, true);
  // The framework reports its own failures; the main loop then ends.
  framework->CreateWindow(kWindowTitle);
  framework->CreateDevice(0, !fullScreen, kSuggestedWidth, kSuggestedHeight);
  // The framework's own options may have made the window windowed after
  // all; a window keeps its cursor.
  if (fullScreen && !framework->IsWindowed()) {
    if (Platform::Device* device = framework->GetDevice()) device->ShowCursor(false);
    Platform::GetCursors().Set(Platform::CursorShape::kNone);
  }
  framework->MainLoop();
  return framework->GetExitCode();
}

Platform::Device* CZef::GetDevice() const {
  Platform::Framework* framework = Platform::GetFramework();
  return framework ? framework->GetDevice() : nullptr;
}

void CZef::ResetEngine(Platform::Device* device) {
  if (!device) return;
  backBufferDesc_ = device->GetBackBufferDesc();
  const uint32_t width = backBufferDesc_.width, height = backBufferDesc_.height;

  fullViewport_ = Platform::Viewport{0, 0, width, height, 0.0f, 1.0f};
  fullRect_ = CRect{0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height)};

  pictureViewport_ = ComputePictureArea(width, height);
  device->SetViewport(pictureViewport_);
  pictureRect_ = CRect{static_cast<float>(pictureViewport_.x),
                       static_cast<float>(pictureViewport_.x + pictureViewport_.width),
                       static_cast<float>(pictureViewport_.y),
                       static_cast<float>(pictureViewport_.y + pictureViewport_.height)};

  backBufferHeld_ = true;
  ResetDrawing();
}

void CZef::LoseEngine() {
  backBufferHeld_ = false;
  LoseDrawing();
}

// The drawing state's ResetDrawing and LoseDrawing (the engine font) are in
// engine/zef_drawing.cpp.

}  // namespace Orka::Zef
