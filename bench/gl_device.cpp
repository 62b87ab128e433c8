// The GL device's draw loop on a headless context at 1024 x 768: 441 small
// textured draws per frame (a 21 x 21 grid of bars, as the frozen-bars
// effect issues), once through a shader effect with the engine's parameter
// set per draw and once as fixed-pipeline screen rectangles. Each frame
// ends with glFinish so the time includes the rasteriser's work.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"

namespace {

using namespace Orka::Platform;

// Two benchmarks share one scene that is built on first use and then kept. Each frame clears,
// issues kGrid * kGrid draws between BeginScene and EndScene, and waits for GL. The effect path
// moves one stored quad with a world matrix per bar, while the rectangle path works out four
// vertices in pixels per bar and passes them with the draw call.
constexpr uint32_t kWidth = 1024, kHeight = 768, kGrid = 21;

constexpr const char* kEffect = R"(technique Textured
pass P0
vertex
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
uniform mat4 matInvTransposeWorld;
out vec2 uv;
out vec3 normal;
void main() {
  gl_Position = vec4(inPosition, 1.0) * matWorldViewProj;
  normal = (vec4(inNormal, 0.0) * matInvTransposeWorld).xyz;
  uv = inTexCoord;
}
fragment
uniform sampler2D txScene;
uniform vec4 vecLightDir;
uniform vec4 vecDiffuseColor;
in vec2 uv;
in vec3 normal;
out vec4 color;
void main() {
  float light = 0.5 + 0.5 * max(dot(normalize(normal), -vecLightDir.xyz), 0.0);
  color = texture(txScene, uv) * vecDiffuseColor * light;
}
end
)";

struct Scene {
  std::unique_ptr<HeadlessContext> context;
  std::unique_ptr<GLDevice> device;
  std::unique_ptr<Texture> texture;
  std::unique_ptr<VertexBuffer> mesh;
  std::unique_ptr<Effect> effect;
  std::string error;

  // Stops at the first failure and leaves the later members null. The effect comes last, so a
  // non-null effect means everything else exists, and a failed effect still leaves the device for
  // the rectangle benchmark.
  bool Init() {
    context = HeadlessContext::Create(&error);
    if (!context) return false;
    device = GLDevice::Create(kWidth, kHeight, GLDevice::Target::kOwnFramebuffer, &error);
    if (!device) return false;
    texture = device->CreateTexture(64, 64, 0, Format::kA8R8G8B8, Pool::kManaged);
    LockedRect locked;
    if (!texture || !Succeeded(texture->LockRect(0, &locked))) return false;
    // The product wraps at 32 bits and the shift leaves 24, so the alpha byte stays 0xFF: i = 1
    // gives 0xFF9E3779.
    for (uint32_t i = 0; i < 64 * 64; ++i)
      static_cast<uint32_t*>(locked.bits)[i] = 0xFF000000u | (i * 2654435761u >> 8);
    texture->UnlockRect(0);

    // One bar: a quad of the grid's cell size in clip space, two triangles.
    const float w = 2.0f / kGrid, h = 2.0f / kGrid;
    // The lower left corner sits at the origin, so the world translation alone places a bar. v is
    // 1 at the bottom edge and 0 at the top.
    const SceneVertex quad[6] = {{0, 0, 0.5f, 0, 0, -1, 0, 1}, {0, h, 0.5f, 0, 0, -1, 0, 0},
                                 {w, h, 0.5f, 0, 0, -1, 1, 0}, {0, 0, 0.5f, 0, 0, -1, 0, 1},
                                 {w, h, 0.5f, 0, 0, -1, 1, 0}, {w, 0, 0.5f, 0, 0, -1, 1, 1}};
    mesh = device->CreateVertexBuffer(sizeof quad, kFvfSceneVertex, Pool::kManaged);
    void* data = nullptr;
    if (!mesh || !Succeeded(mesh->Lock(&data))) return false;
    std::memcpy(data, quad, sizeof quad);
    mesh->Unlock();

    const auto path = std::filesystem::temp_directory_path() / "mosa_bench_gl_device.fx";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // effect is read from it.
    std::ofstream(path) << kEffect;
    effect = device->CreateEffectFromFile(path.string(), &error);
    std::filesystem::remove(path);
    return effect != nullptr;
  }
};

Scene* GetScene() {
  // Init runs once even if it fails, and later callers get the same partly filled scene. It is
  // never deleted, so no GL object is released during static destruction.
  static Scene* scene = [] {
    auto* s = new Scene;
    if (!s->Init()) std::fprintf(stderr, "gl_device bench: %s\n", s->error.c_str());
    return s;
  }();
  return scene;
}

void BM_EffectBars(benchmark::State& state) {
  Scene* scene = GetScene();
  if (!scene->effect) {
    state.SkipWithError(("no headless GL device: " + scene->error).c_str());
    return;
  }
  GLDevice& device = *scene->device;
  Effect& effect = *scene->effect;
  device.SetRenderState(RenderState::kCullMode, kCullNone);
  for (auto _ : state) {
    device.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device.BeginScene();
    for (uint32_t i = 0; i < kGrid * kGrid; ++i) {
      // What the engine binds before each mesh draw.
      Matrix world = Matrix::Identity();
      // Clip space is 2 wide, so column 0 starts at -1 and column 20 at about 0.905, ending at 1.
      // The translation is in row 3 because the shader multiplies a row vector by the matrix.
      world.m[3][0] = -1.0f + 2.0f * float(i % kGrid) / kGrid;
      world.m[3][1] = -1.0f + 2.0f * float(i / kGrid) / kGrid;
      effect.SetTechnique("Textured");
      effect.SetMatrix("matWorldViewProj", world);
      // kEffect declares no matWorld, vecEye or vecSpecularColor, so these calls time setting
      // names the shader does not use.
      effect.SetMatrix("matWorld", world);
      effect.SetMatrix("matInvTransposeWorld", Matrix::Identity());
      // Against the quad's normal (0, 0, -1) the dot product is 1, so the light factor is 0.5 +
      // 0.5 = 1.
      effect.SetVector("vecLightDir", Vector4{0, 0, 1, 0});
      effect.SetVector("vecEye", Vector4{0, 0, -5, 0});
      effect.SetVector("vecDiffuseColor", Vector4{1, 0, 0, 1});
      effect.SetVector("vecSpecularColor", Vector4{1, 1, 1, 1});
      effect.SetTexture("txScene", scene->texture.get());
      device.SetFvf(kFvfSceneVertex);
      uint32_t passes = 0;
      effect.Begin(&passes);
      for (uint32_t p = 0; p < passes; ++p) {
        effect.BeginPass(p);
        device.SetStreamSource(0, scene->mesh.get(), 0, sizeof(SceneVertex));
        device.DrawPrimitive(PrimitiveType::kTriangleList, 0, 2);
        effect.EndPass();
      }
      effect.End();
    }
    device.EndScene();
    glFinish();
  }
  state.counters["draws"] = kGrid * kGrid;
}
BENCHMARK(BM_EffectBars)->Unit(benchmark::kMillisecond);

void BM_ScreenRectBars(benchmark::State& state) {
  Scene* scene = GetScene();
  if (!scene->device) {
    state.SkipWithError(("no headless GL device: " + scene->error).c_str());
    return;
  }
  GLDevice& device = *scene->device;
  const float w = float(kWidth) / kGrid, h = float(kHeight) / kGrid;
  for (auto _ : state) {
    device.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device.BeginScene();
    // Bound once per frame, whereas the effect path sets its texture for each bar.
    device.SetTexture(0, scene->texture.get());
    for (uint32_t i = 0; i < kGrid * kGrid; ++i) {
      // Bar 22 is column 1, row 1: x = 48.76 - 0.5 = 48.26 and y = 36.57 - 0.5 = 36.07.
      const float x = w * float(i % kGrid) - 0.5f, y = h * float(i / kGrid) - 0.5f;
      const ScreenVertex quad[4] = {{x, y, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                    {x + w, y, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                    {x + w, y + h, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                    {x, y + h, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
      device.SetFvf(kFvfScreenVertex);
      device.DrawPrimitiveUP(PrimitiveType::kTriangleFan, 2, quad, sizeof(ScreenVertex));
    }
    device.EndScene();
    glFinish();
  }
  state.counters["draws"] = kGrid * kGrid;
}
BENCHMARK(BM_ScreenRectBars)->Unit(benchmark::kMillisecond);

}  // namespace
