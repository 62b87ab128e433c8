// The render state of control drawing and the drawing of a tree's roots.
#include "controls/control_drawing.h"

#include <memory>
#include <vector>

#include "controls/control.h"

namespace Orka::App {

Zef::CRect Bounds(const CControl& control) {
  return Zef::CRect{control.left, control.right, control.top, control.bottom};
}

CControlDrawingScope::CControlDrawingScope() : engine_(Zef::GetEngine()) {
  if (!engine_) return;
  effect_ = engine_->GetCurrentEffect();
  technique_ = engine_->GetTechnique();
  texture_ = engine_->GetCurrentTexture();
  // The effect, technique and texture are read above first, because this call takes the effect
  // away.
  engine_->SetCurrentEffect(nullptr, "");
  device_ = engine_->GetDevice();
  if (!device_) return;
  viewport_ = device_->GetViewport();
  // All the states are read before the first one is changed. The blend factors and the scissor
  // test are saved too, although they are not set directly here, because drawing inside the scope
  // can change them.
  for (size_t i = 0; i < std::size(kStates); ++i)
    saved_[i] = SavedState{kStates[i], device_->GetRenderState(kStates[i])};
  device_->SetRenderState(Platform::RenderState::kAlphaBlendEnable, 0);
  device_->SetRenderState(Platform::RenderState::kZEnable, 0);
  device_->SetRenderState(Platform::RenderState::kZWriteEnable, 0);
  device_->SetRenderState(Platform::RenderState::kCullMode, Platform::kCullNone);
  device_->SetRenderState(Platform::RenderState::kLighting, 0);
  device_->SetViewport(engine_->GetPictureViewport());
  engine_->SetClipRect(kWholePicture);
}

CControlDrawingScope::~CControlDrawingScope() {
  if (!engine_) return;
  if (device_) {
    // Done before the loop, so that the saved scissor test value is written last.
    engine_->SetClipRect(kWholePicture);
    device_->SetViewport(viewport_);
    for (const SavedState& saved : saved_) device_->SetRenderState(saved.state, saved.value);
  }
  // The texture first: with the effect back, it would bind to the effect.
  engine_->SetTexture(texture_ == engine_->GetPlaceholderTexture() ? nullptr : texture_);
  engine_->SetCurrentEffect(effect_, technique_);
}

void DrawControls(std::span<CControl* const> roots) {
  // Outlives the loop, so all the roots share one saved state, which comes back after the last of
  // them has drawn.
  CControlDrawingScope scope;
  // Watches first: a root's drawing may release a later root.
  std::vector<std::unique_ptr<CControlWatch>> held;
  for (CControl* root : roots) held.push_back(std::make_unique<CControlWatch>(root));
  for (const auto& watch : held) {
    CControl* root = watch->Get();
    // Visibility is read when the root's turn comes, so an earlier root's drawing can still show
    // or hide a later one.
    if (root && root->visible) root->Draw();
  }
}

}  // namespace Orka::App
