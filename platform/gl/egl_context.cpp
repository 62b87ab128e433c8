// The headless EGL context on Mesa's surfaceless platform.
#include "platform/gl/egl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <mutex>

namespace Orka::Platform {

namespace {

// EGL hands every caller the same surfaceless display, and eglTerminate is
// not counted: the display is terminated only when the last context that
// initialised it goes.
std::mutex g_displayMutex;
int g_displayUsers = 0;

// Create calls this once eglInitialize has succeeded; each call is matched by one
// RemoveDisplayUser in the destructor of the same context.
void AddDisplayUser() {
  std::lock_guard<std::mutex> lock(g_displayMutex);
  ++g_displayUsers;
}

// True for the caller that brings the count to zero, who then has to terminate the display.
bool RemoveDisplayUser() {
  std::lock_guard<std::mutex> lock(g_displayMutex);
  return --g_displayUsers == 0;
}

// eglGetError reports on the latest EGL call of this thread, so this has to run straight after the
// call that failed, before any other EGL call. snprintf cuts the text to 95 characters and a
// terminator.
std::string EglErrorText(const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what,
                static_cast<unsigned>(eglGetError()));
  return text;
}

// A null error means the caller does not want the reason.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

// Also cleans up after a Create that gave up half way: a null display_ means that no user was
// counted and there is nothing to undo, and a null context_ means that the display was opened but
// no context was made on it.
HeadlessContext::~HeadlessContext() {
  auto display = static_cast<EGLDisplay>(display_);
  if (!display) return;
  // EGL puts off destroying a context that is still current, so it is released from this thread
  // first. Another context that is current here stays current.
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
  if (RemoveDisplayUser()) eglTerminate(display);
}

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string* error) {
  // From here on every early return runs the destructor, which undoes as much as display_ and
  // context_ record.
  std::unique_ptr<HeadlessContext> result(new HeadlessContext());

  // Client extensions are queried on EGL_NO_DISPLAY; without EGL at all
  // (no libEGL provider) this already fails.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") ||
      !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
    Fail(error, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    return nullptr;
  }
  EGLDisplay display =
      eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    Fail(error, EglErrorText("eglGetPlatformDisplayEXT"));
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    Fail(error, EglErrorText("eglInitialize"));
    return nullptr;
  }
  // display_ is set and the user counted together, after initialisation succeeded: the destructor
  // takes one user off whenever display_ is set.
  result->display_ = display;
  AddDisplayUser();

  if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) {
    Fail(error, "EGL display cannot make a context current without a surface");
    return nullptr;
  }
  // The bound API decides what kind of context eglCreateContext makes, so this comes before it.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    Fail(error, EglErrorText("eglBindAPI(EGL_OPENGL_API)"));
    return nullptr;
  }

  // No configuration is needed without a surface when the display offers
  // EGL_KHR_no_config_context; otherwise take any desktop-GL configuration.
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // The call can succeed and still match nothing, hence the test of count as well.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
      Fail(error, EglErrorText("eglChooseConfig"));
      return nullptr;
    }
  }

  const EGLint contextAttribs[] = {
      EGL_CONTEXT_MAJOR_VERSION, 3,
      EGL_CONTEXT_MINOR_VERSION, 3,
      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
      EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    Fail(error, EglErrorText("eglCreateContext (OpenGL 3.3 core)"));
    return nullptr;
  }
  // Stored before the checks below, so that the context is destroyed if one of them fails.
  result->context_ = context;

  if (!result->MakeCurrent()) {
    Fail(error, EglErrorText("eglMakeCurrent"));
    return nullptr;
  }
  // epoxy reads the version from the current context, so this test has to follow MakeCurrent. 33
  // stands for 3.3.
  if (epoxy_gl_version() < 33) {
    Fail(error, "the EGL context offers less than OpenGL 3.3");
    return nullptr;
  }
  return result;
}

bool HeadlessContext::MakeCurrent() {
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// Asks whichever context is current on the calling thread; the string is empty when GL returns
// none.
std::string HeadlessContext::Renderer() const {
  const GLubyte* text = glGetString(GL_RENDERER);
  return text ? reinterpret_cast<const char*>(text) : std::string();
}

}  // namespace Orka::Platform
