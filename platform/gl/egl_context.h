// A headless OpenGL context: EGL on Mesa's surfaceless platform, with no
// window and no surface. The device renders into its own framebuffer object
// on it (offline rendering, tests, benchmarks, the --offscreen mode).
#pragma once

#include <memory>
#include <string>

namespace Orka::Platform {

class HeadlessContext {
 public:
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  // Opens the surfaceless display, creates an OpenGL 3.3 (or later) core
  // context and makes it current on the calling thread. Null when EGL, the
  // surfaceless platform or a core context is unavailable; the reason then
  // goes to *error when error is not null.
  static std::unique_ptr<HeadlessContext> Create(std::string* error = nullptr);

  // Makes the context current on the calling thread again.
  bool MakeCurrent();
  // The GL renderer string ("llvmpipe (LLVM ...)" on a machine without a GPU).
  std::string Renderer() const;

 private:
  HeadlessContext() = default;

  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
};

}  // namespace Orka::Platform
