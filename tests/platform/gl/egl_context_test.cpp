// The headless EGL context: it comes up current with OpenGL 3.3 core, or
// the machine has no Mesa EGL and the test says so.
#include "platform/gl/egl_context.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace Orka::Platform {
namespace {

TEST(HeadlessContextTest, CreatesACurrentCoreContext) {
  std::string error;
  auto context = HeadlessContext::Create(&error);
  if (!context) GTEST_SKIP() << "no headless EGL context on this machine: " << error;
  EXPECT_TRUE(error.empty());
  EXPECT_GE(epoxy_gl_version(), 33);
  EXPECT_FALSE(context->Renderer().empty());
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_TRUE(context->MakeCurrent());
}

TEST(HeadlessContextTest, ClosingOneContextLeavesAnotherUsable) {
  std::string error;
  auto first = HeadlessContext::Create(&error);
  if (!first) GTEST_SKIP() << "no headless EGL context on this machine: " << error;
  auto second = HeadlessContext::Create(&error);
  ASSERT_TRUE(second) << error;
  first.reset();
  ASSERT_TRUE(second->MakeCurrent());
  EXPECT_FALSE(second->Renderer().empty());
}

}  // namespace
}  // namespace Orka::Platform
