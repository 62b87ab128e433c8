// CZef: the engine object. It starts the framework (window, device, message
// loop), keeps the viewports and rectangles of the back buffer and of the
// picture area (the largest centred 4:3 rectangle of the back buffer), and
// gives access to the current device. Exactly one exists, the base part of
// the application; effects, resources and controls reach it through
// GetEngine().
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "platform/framework.h"

namespace Orka::Zef {

class CTexture;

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

 protected:
  // The callbacks Run registers with the framework; the application
  // supplies them before it runs.
  void SetGlue(const Platform::FrameworkCallbacks& glue) { glue_ = glue; }

 private:
  // Device objects of the drawing state (the text font) are made here at
  // every reset and released at every loss.
  void ResetDrawing();
  void LoseDrawing();

  Platform::FrameworkCallbacks glue_;
  Platform::Viewport fullViewport_;
  Platform::Viewport pictureViewport_;
  CRect pictureRect_;
  CRect fullRect_;
  Platform::SurfaceDesc backBufferDesc_;
  bool backBufferHeld_ = false;
};

// The engine object; null when none exists.
CZef* GetEngine();

}  // namespace Orka::Zef
