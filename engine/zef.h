// CZef: the engine object. It starts the framework (window, device, message
// loop), keeps the viewports and rectangles of the back buffer and of the
// picture area (the largest centred 4:3 rectangle of the back buffer), and
// gives access to the current device. It also hands out shared file
// textures, keeps the drawing state (current texture, transforms, shader
// effect, font) and draws 2D rectangles, lines and text. Exactly one
// exists, the base part of the application; effects, resources and controls
// reach it through GetEngine().
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "patterns/builder.h"
#include "patterns/vector3.h"
#include "platform/device.h"
#include "platform/framework.h"

namespace Orka::Zef {

// The title of the framework window.
inline constexpr const char* kWindowTitle = "Zef 2005 Window";

// A 2D rectangle: left, right, top, bottom, in this order.
struct CRect {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  bool operator==(const CRect&) const = default;
};

// The picture area of a width x height back buffer: the largest rectangle
// of aspect 4:3 centred in it, in whole pixels, depth range 0 to 1.
Platform::Viewport ComputePictureArea(uint32_t width, uint32_t height);

class CZef {
 public:
  CZef();
  ~CZef();
  CZef(const CZef&) = delete;
  CZef& operator=(const CZef&) = delete;

  // Starts the process-wide framework: registers the glue, sets the cursor
  // behaviour, creates the window "Zef 2005 Window" and the device (windowed
  // unless fullScreen, 1024 x 768 suggested), runs the message loop until
  // the window closes and returns the framework's exit code. Returns -1
  // without a framework.
  int Run(bool fullScreen);

  // The framework's current device; null when there is none.
  Platform::Device* GetDevice() const;

  // The engine's part of a device reset: reads the back buffer, sets the
  // full viewport and rectangle, computes the picture area, sets it as the
  // device viewport and holds the back buffer until the next loss.
  void ResetEngine(Platform::Device* device);
  // The engine's part of a device loss: lets go of the back buffer and of
  // the drawing state's device objects.
  void LoseEngine();

  const Platform::Viewport& GetFullViewport() const { return fullViewport_; }
  const Platform::Viewport& GetPictureViewport() const { return pictureViewport_; }
  // In pixels.
  const CRect& GetFullRect() const { return fullRect_; }
  const CRect& GetPictureRect() const { return pictureRect_; }
  // The back buffer's description, kept from reset to loss.
  const Platform::SurfaceDesc& GetBackBufferDesc() const { return backBufferDesc_; }
  bool HoldsBackBuffer() const { return backBufferHeld_; }

  // Textures (engine/texture.cpp). GetTexture yields the shared texture of
  // a file (never null), not loaded yet, counting the caller as a holder;
  // ReleaseTexture gives it back.
  CTexture* GetTexture(const std::string& fileName);
  void ReleaseTexture(CTexture* texture);
  // The no-texture object SetTexture(nullptr) makes current.
  CTexture* GetPlaceholderTexture() { return &placeholder_; }
  // A texture going away stops being the current one.
  void ForgetTexture(const CTexture* texture);

  // Drawing state and operations (engine/zef_drawing.cpp). 2D positions are
  // fractions of the device's current viewport; colours are ARGB.
  void SetTexture(CTexture* texture);
  CTexture* GetCurrentTexture() const { return currentTexture_; }
  void SetCurrentEffect(Platform::Effect* effect, const std::string& technique);
  Platform::Effect* GetCurrentEffect() const { return currentEffect_; }
  const std::string& GetTechnique() const { return technique_; }
  void SetView(const Platform::Matrix& view, const Math::TVector3<float>& eye,
               const Math::TVector3<float>& direction);
  void SetProjection(const Platform::Matrix& projection);
  void SetWorld(const Platform::Matrix& world);
  void SetWorldTranslation(float x, float y, float z);
  // The stored transforms and camera, for effects that write them directly.
  Platform::Matrix& World() { return world_; }
  Platform::Matrix& View() { return view_; }
  Platform::Matrix& Projection() { return projection_; }
  Platform::Vector4& Eye() { return eye_; }
  Platform::Vector4& Direction() { return direction_; }
  void ApplyFixedTransforms();
  // Binds the transforms, the camera and the colours to the current effect
  // and begins it; returns its pass count (0 when it does not begin).
  // Without an effect: lighting off, fixed transforms applied, 1 pass.
  uint32_t BeginEffect();
  void BeginPass(uint32_t pass);
  void EndPass();
  void End();
  void DrawScreenRect(const CRect& rect, Platform::Color color);
  void DrawLine(const CRect& rect, Platform::Color color);
  // Many lines of one colour in one draw, each as DrawLine takes it.
  void DrawLines(std::span<const CRect> lines, Platform::Color color);
  // Many rectangles in one draw, each as DrawScreenRect takes it, rects[k]
  // in colors[k] (the shorter of the two counts is drawn), later ones over
  // earlier ones.
  void DrawScreenRects(std::span<const CRect> rects, std::span<const Platform::Color> colors);
  // Whether a rectangle ending at right and one starting at nextLeft (as
  // DrawScreenRect takes them, in viewport, GetViewportRect's pixels) leave
  // no pixel column between them: then the two, in one colour and over the
  // same rows, fill the same pixels as one rectangle from the first's left
  // to the further right. True as well when they overlap.
  static bool LeavesNoColumnBetween(const CRect& viewport, float right, float nextLeft);
  void DrawText(const CRect& rect, const std::string& text, Platform::Color color);
  // The width DrawText gives text, as a fraction of the current viewport's
  // width (the units of its rectangles); 0 without a font.
  float MeasureText(const std::string& text) const;
  // The device's current viewport in pixels.
  CRect GetViewportRect() const;
  // Scissors drawing to rect, a fraction of the picture viewport.
  void SetClipRect(const CRect& rect);
  // The engine font; null between a loss and the next reset, or when it
  // could not be made.
  Platform::Font* GetFont() const { return font_.get(); }
  // Character height of the engine font (negative: pixels of the glyphs)
  // for the screen's vertical dots per inch and the picture width.
  static int32_t ComputeFontHeight(int32_t dpiY, uint32_t pictureWidth);

 protected:
  // The callbacks Run registers with the framework; the application
  // supplies them before it runs.
  void SetGlue(const Platform::FrameworkCallbacks& glue) { glue_ = glue; }

 private:
  // Device objects of the drawing state (the text font) are made here at
  // every reset and released at every loss.
  void ResetDrawing();
  void LoseDrawing();
  // The texture whose frame 2D draws map their corners to: the current one,
  // or the placeholder's whole-image frame before any texture was set.
  const CTexture& FrameTexture() const {
    return currentTexture_ ? *currentTexture_ : placeholder_;
  }

  Platform::FrameworkCallbacks glue_;
  Platform::Viewport fullViewport_;
  Platform::Viewport pictureViewport_;
  CRect pictureRect_;
  CRect fullRect_;
  Platform::SurfaceDesc backBufferDesc_;
  bool backBufferHeld_ = false;

  // The builders of the two texture kinds, registered while the engine
  // lives. Requests for video files (IsVideoFileName) use the video kind,
  // every other file the plain kind.
  Patterns::CBuilder<CTexture, CTexture> textureBuilder_;
  Patterns::CBuilder<CTexture, CVideoTexture> videoTextureBuilder_;

  // Drawing state.
  CTexture placeholder_;
  CTexture* currentTexture_ = nullptr;
  std::unique_ptr<Platform::Font> font_;
  // DrawScreenRects's vertices, kept between draws: a batch of thousands
  // made and freed every frame would have the heap grown and given back
  // to the system each time.
  std::vector<Platform::ScreenVertex> rectVertices_;
  Platform::Matrix view_ = Platform::Matrix::Identity();
  Platform::Matrix world_ = Platform::Matrix::Identity();
  Platform::Matrix projection_ = Platform::Matrix::Identity();
  Platform::Vector4 eye_{0.0f, 0.0f, 0.0f, 0.0f};
  Platform::Vector4 direction_{0.0f, 0.0f, 0.0f, 0.0f};
  Platform::Effect* currentEffect_ = nullptr;  // not owned
  std::string technique_;
  bool effectBegun_ = false;
};

// The engine object; null when none exists.
CZef* GetEngine();

}  // namespace Orka::Zef
