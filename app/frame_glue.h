// The glue between the framework and the application: the functions the
// framework calls (device acceptance and settings, the device events, the
// frame, keyboard and window messages), each forwarding to the one
// application object, the engine and the live resources in a fixed order.
//
//   created:   application OnCreateDevice
//   reset:     every resource's OnResetDevice (oldest first), the engine's
//              reset, application OnResetDevice
//   lost:      every resource's OnLostDevice, application OnLostDevice, the
//              engine's loss
//   destroyed: every resource's OnDestroyDevice
//
// Without an application object every glue function does nothing.
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "platform/framework.h"
#include "platform/window_message.h"

namespace Orka::App {

// The callbacks CZef::Run registers with the framework.
Platform::FrameworkCallbacks MakeFrameGlue();

// A device is acceptable only if its back-buffer format can blend after the
// pixel shader on textures.
bool IsDeviceAcceptable(const Platform::DeviceCaps& caps, Platform::Format adapterFormat,
                        Platform::Format backBufferFormat, bool windowed);
// Hardware vertex processing with hardware transform and lighting and vertex
// shaders 1.1 or later (plus the pure device where supported), software
// vertex processing otherwise; always multithreaded.
bool ModifyDeviceSettings(Platform::DeviceSettings* settings, const Platform::DeviceCaps& caps);

Platform::Result OnDeviceCreated(Platform::Device* device, const Platform::SurfaceDesc& backBuffer);
Platform::Result OnDeviceReset(Platform::Device* device, const Platform::SurfaceDesc& backBuffer);
void OnDeviceLost();
void OnDeviceDestroyed();

void OnFrameMove(double time, float elapsed);
// One frame: the files changed on disk are taken (Platform::TakeFileChanges)
// and the textures of image files among them load again; clear the whole
// target to 0x000000FF (depth 1, stencil 0), the application's
// OnPreRender, begin the scene (a failure ends the frame with that result),
// the application's OnFrameRender with the framework's frame statistics,
// end the scene. Returns the result of the end of scene.
Platform::Result RenderFrame(Platform::Device* device, double time, float elapsed);
void OnKeyboard(int32_t key, bool down, bool altDown);

}  // namespace Orka::App
