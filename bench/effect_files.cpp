// Shader effects made from one effect file, as a demo makes them: N effects
// (the sample has 17) created from one file of T techniques on the headless
// GL device, each beginning its own technique and drawing one triangle,
// then released. Reports the time of the whole round and the memory the
// live effects hold ("resident MB": resident set growth while they live).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"

namespace {

using namespace Orka::Platform;

// A lit, textured technique like the sample's "Specular", with a constant
// of its own so that no two techniques are the same program.
std::string Technique(int index) {
  const std::string tint = std::to_string(0.5 + 0.5 * (index % 97) / 97.0);
  return "technique T" + std::to_string(index) + R"(
pass P0
vertex
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform mat4 matInvTransposeWorld;
out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
void main() {
  gl_Position = vec4(inPosition, 1.0) * matWorldViewProj;
  worldPosition = (vec4(inPosition, 1.0) * matWorld).xyz;
  worldNormal = (vec4(inNormal, 0.0) * matInvTransposeWorld).xyz;
  texCoord = inTexCoord;
}
fragment
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
uniform vec4 vecLightDir;
uniform vec4 vecEye;
uniform vec4 vecDiffuseColor;
uniform vec4 vecSpecularColor;
uniform sampler2D txScene;
out vec4 color;
void main() {
  vec3 n = normalize(worldNormal);
  vec3 toLight = normalize(vecLightDir.xyz);
  vec3 toEye = normalize(vecEye.xyz - worldPosition);
  float diffuse = max(dot(n, toLight), 0.0);
  float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 32.0);
  vec4 texel = texture(txScene, texCoord);
  color = vec4(texel.rgb * vecDiffuseColor.rgb * diffuse * )" +
         tint + R"( + vecSpecularColor.rgb * specular, texel.a);
}
end
)";
}

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Device {
  std::unique_ptr<HeadlessContext> context;
  std::unique_ptr<GLDevice> device;
  std::string error;
};

Device& GetDevice() {
  static Device* device = [] {
    auto* d = new Device;
    d->context = HeadlessContext::Create(&d->error);
    if (d->context)
      d->device = GLDevice::Create(64, 64, GLDevice::Target::kOwnFramebuffer, &d->error);
    return d;
  }();
  return *device;
}

// Arguments: techniques in the file, effects made from it.
void BM_EffectsFromOneFile(benchmark::State& state) {
  Device& d = GetDevice();
  if (!d.device) {
    state.SkipWithError(("no headless GL device: " + d.error).c_str());
    return;
  }
  const int techniques = int(state.range(0));
  const int effects = int(state.range(1));
  const auto path = std::filesystem::temp_directory_path() /
                    ("mosa_bench_effect_files_" + std::to_string(getpid()) + ".fx");
  {
    std::ofstream file(path);
    for (int i = 0; i < techniques; ++i) file << Technique(i);
  }
  const SceneVertex triangle[3] = {{-1, -1, 0.5f, 0, 0, -1, 0, 0},
                                   {0, 1, 0.5f, 0, 0, -1, 0.5f, 1},
                                   {1, -1, 0.5f, 0, 0, -1, 1, 0}};
  double heldMegabytes = 0.0;
  for (auto _ : state) {
    const double before = ResidentMegabytes();
    std::vector<std::unique_ptr<Effect>> made;
    for (int i = 0; i < effects; ++i) {
      std::string error;
      auto effect = d.device->CreateEffectFromFile(path.string(), &error);
      if (!effect) {
        state.SkipWithError(("the effect file does not compile: " + error).c_str());
        break;
      }
      effect->SetTechnique("T" + std::to_string(i % techniques));
      uint32_t passes = 0;
      effect->Begin(&passes);
      for (uint32_t p = 0; p < passes; ++p) {
        effect->BeginPass(p);
        d.device->SetFvf(kFvfSceneVertex);
        d.device->DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, triangle, sizeof(SceneVertex));
        effect->EndPass();
      }
      effect->End();
      made.push_back(std::move(effect));
    }
    glFinish();
    heldMegabytes = ResidentMegabytes() - before;
    made.clear();
  }
  std::filesystem::remove(path);
  state.counters["resident MB"] = heldMegabytes;
}
BENCHMARK(BM_EffectsFromOneFile)
    ->ArgNames({"techniques", "effects"})
    ->Args({3, 1})
    ->Args({3, 17})
    ->Args({600, 1})
    ->Args({600, 17})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
