// The frozen-bars frame through the whole engine against a bare OpenGL loop
// that draws the same 441 boxes with the same shader (the sample's
// "Specular" pass) and nothing else: its own context, framebuffer, program,
// vertex buffer and uniforms, the per-draw matrices and no engine. One
// benchmark alternates the two frame for frame and reports both times and
// the engine's overhead as a ratio measured in the same run, so machine
// load affects both alike. Every frame ends with glFinish. The argument
// turns the device's batching off (0) or on (1); the CPU counters are the
// drawing thread's own time per frame, which other programs on the machine
// disturb far less than the wall-clock times.
//
// BM_FrozenBarsFloor takes the bare frame apart to show where its time goes:
// each variant draws the same triangles with one stage of the work left out
// (the lighting, the colour writes, all fill, all rasterisation, ...) and
// alternates with the whole bare frame, so its ratio to it is measured in
// the same run. Run the program again under LP_NUM_THREADS=0 (llvmpipe
// draws on the calling thread: the frame's whole work), 1 or 2 to see how
// the fill spreads over llvmpipe's threads (the variable is read when the
// context is made); the counter lp_num_threads says which run it was.
//
// [SECTION] The engine side: the effect on the headless GL device
// [SECTION] The bare side: plain GL calls
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "effects/effect_frozen_bars.h"
#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"
#include "tests/support/box_mesh.h"
#include "tests/support/headless_engine.h"

namespace {

namespace Platform = Orka::Platform;
namespace M = Orka::Math;
using Clock = std::chrono::steady_clock;

// 1024 / 768 is the 4:3 aspect that Camera::Projection uses; change them together or the boxes are
// stretched.
constexpr uint32_t kWidth = 1024, kHeight = 768;
// A box is 0.9 wide and the bars stand one unit apart, which leaves a gap of 0.1 between
// neighbours.
constexpr float kBoxHalfSize = 0.45f;
// Both pixel counters compare with this exact value, so each side has to clear to it: here through
// Clear, on the bare side through the equivalent floats.
constexpr Platform::Color kBackground = 0xFF202020;

// The path is built from this source file's own location, two levels up and into samples, so the
// source tree must still be there when the benchmark runs.
std::filesystem::path ShaderFile() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "samples" /
         "BasicShaders.fx";
}

// Both sides take their matrices from this one camera, so a change here moves both pictures alike.
// The eye is sqrt(18² + 24²) = 30 units from the centre of the field, well inside the depth range
// of 1 to 100.
struct Camera {
  M::TVector3<float> eye{0, 18, -24}, at{0, 0, 0}, up{0, 1, 0};
  Platform::Matrix View() const { return M::MatrixLookAtLH(eye, at, up); }
  Platform::Matrix Projection() const {
    return M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1.0f, 100.0f);
  }
};

//-----------------------------------------------------------------------------
// [SECTION] The engine side: the effect on the headless GL device
//-----------------------------------------------------------------------------

struct EngineSide {
  // Declared first and so destroyed last: the shader, the mesh and the effect below go while the
  // device still exists.
  Orka::Testing::HeadlessEngine gl;
  Platform::GLDevice* device = nullptr;
  Orka::Zef::CZef* engine = nullptr;
  std::unique_ptr<Platform::Effect> shader;
  Mosa::CMosaMesh bar;
  Mosa::CEffectFrozenBars effect;

  bool Init(std::string* error) {
    if (!gl.Start(kWidth, kHeight)) {
      *error = gl.Error();
      return false;
    }
    device = gl.Device();
    engine = gl.Engine();
    shader = device->CreateEffectFromFile(ShaderFile().string(), error);
    if (!shader) return false;
    const Camera camera;
    // The third argument is the viewing direction, target minus eye: (0, -18, 24), not normalised.
    engine->SetView(camera.View(), camera.eye,
                    {camera.at.x - camera.eye.x, camera.at.y - camera.eye.y,
                     camera.at.z - camera.eye.z});
    engine->SetProjection(camera.Projection());
    engine->SetCurrentEffect(shader.get(), "Specular");
    bar.name = "KSC_box_ChamferBox01";
    bar.AddModifier(new Orka::Testing::CBoxSource(kBoxHalfSize));
    // The map receives the address of this member, so the EngineSide must not move or go away
    // while the map is in use. emplace leaves an entry already stored under the name as it is.
    Mosa::GetMeshMap().emplace(bar.name, &bar);
    return true;
  }

  void Frame(double t) {
    // The two sides have separate contexts and take turns on one thread, so each frame first makes
    // its own context current.
    gl.MakeCurrent();
    bar.ResetModifiers();
    device->Clear(Platform::kClearTarget | Platform::kClearZBuffer, kBackground, 1.0f, 0);
    device->BeginScene();
    effect.Render(t);
    device->EndScene();
    // Waiting here charges the engine's GL work to the engine; otherwise some of it could still be
    // running while the bare frame is timed.
    glFinish();
  }
};

//-----------------------------------------------------------------------------
// [SECTION] The bare side: plain GL calls
//-----------------------------------------------------------------------------

// The GLSL of the first pass of the named technique in an effect file.
bool ReadPass(const std::string& technique, std::string* vertex, std::string* fragment) {
  std::ifstream file(ShaderFile());
  // into points to the string that collects the current section; while it is null, lines are
  // skipped.
  std::string line, *into = nullptr;
  bool inTechnique = false;
  while (std::getline(file, line)) {
    if (line.rfind("technique ", 0) == 0) {
      if (inTechnique) break;
      // The whole line must match, so a technique whose name merely starts with the wanted one is
      // not taken.
      inTechnique = line == "technique " + technique;
      into = nullptr;
    } else if (!inTechnique) {
      continue;
    } else if (line == "vertex") {
      into = vertex;
    } else if (line == "fragment") {
      into = fragment;
    } else if (line == "end" || line.rfind("pass ", 0) == 0) {
      // A pass ends at "end" or at the next "pass " line. With both sources filled the search
      // stops, which is why only the first pass is read; the opening "pass " line arrives with
      // both still empty and just goes on.
      if (!vertex->empty() && !fragment->empty()) return true;
      into = nullptr;
    } else if (into) {
      *into += line + "\n";
    }
  }
  // Reached at the end of the file or at the next technique. A file that can't be opened also ends
  // here, with both strings empty and false returned.
  return !vertex->empty() && !fragment->empty();
}

GLuint Compile(GLenum kind, const std::string& source, std::string* error) {
  // The sources are compiled with the version line put in front, because GLSL allows nothing but
  // comments and white space before #version.
  const std::string text = "#version 330 core\n" + source;
  const char* pointer = text.c_str();
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &pointer, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // A failure is reported through *error only; the shader's name is returned either way, and a
  // success leaves *error untouched.
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = log;
  }
  return shader;
}

// What a variant of the bare frame leaves out (BM_FrozenBarsFloor).
enum class Variant {
  kWhole,              // the bare frame as it is: what the ratios compare with
  kFlatColour,         // a fragment shader that writes one constant colour
  kNoColourWrites,     // the lit shader with colour writes off
  kDepthOnly,          // both: a depth pre-pass alone
  kNoFill,             // a 1-pixel scissor: triangles shaded and set up, none filled
  kNoRasterisation,    // GL_RASTERIZER_DISCARD: the vertex stage alone
  kClearOnly,          // the clears and no draws
  kDepthStencilClear,  // the whole frame, clearing stencil with depth
  kCount
};

const char* VariantName(Variant variant) {
  static const char* const names[] = {"whole",          "flat_colour",     "no_colour_writes",
                                      "depth_only",     "no_fill",         "no_rasterisation",
                                      "clear_only",     "depth_stencil_clear"};
  return names[int(variant)];
}

struct BareSide {
  std::unique_ptr<Platform::HeadlessContext> context;
  GLuint framebuffer = 0, colour = 0, depth = 0, program = 0, buffer = 0, array = 0,
         texture = 0, flatProgram = 0;
  GLint worldViewProj = -1, world = -1, invTransposeWorld = -1, flatWorldViewProj = -1;
  Platform::Matrix viewProjection = Platform::Matrix::Identity();
  GLsizei vertices = 0;

  bool Init(std::string* error) {
    context = Platform::HeadlessContext::Create(error);
    if (!context) return false;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      *error = "bare framebuffer incomplete";
      return false;
    }
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    std::string vertexSource, fragmentSource;
    if (!ReadPass("Specular", &vertexSource, &fragmentSource)) {
      *error = "no Specular pass in " + ShaderFile().string();
      return false;
    }
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!error->empty()) return false;
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "inPosition");
    glBindAttribLocation(program, 1, "inNormal");
    glBindAttribLocation(program, 2, "inTexCoord");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      *error = "bare program did not link";
      return false;
    }
    // The same vertex stage with a fragment shader that does nothing but
    // write a colour, for BM_FrozenBarsFloor.
    const GLuint flat = Compile(GL_FRAGMENT_SHADER,
                                "out vec4 color;\nvoid main() { color = vec4(1.0, 0.0, 0.0, 1.0); }\n",
                                error);
    if (!error->empty()) return false;
    flatProgram = glCreateProgram();
    glAttachShader(flatProgram, vertex);
    glAttachShader(flatProgram, flat);
    glBindAttribLocation(flatProgram, 0, "inPosition");
    glBindAttribLocation(flatProgram, 1, "inNormal");
    glBindAttribLocation(flatProgram, 2, "inTexCoord");
    glLinkProgram(flatProgram);
    glGetProgramiv(flatProgram, GL_LINK_STATUS, &linked);
    if (!linked) {
      *error = "bare flat program did not link";
      return false;
    }
    flatWorldViewProj = glGetUniformLocation(flatProgram, "matWorldViewProj");

    glUseProgram(program);
    worldViewProj = glGetUniformLocation(program, "matWorldViewProj");
    world = glGetUniformLocation(program, "matWorld");
    invTransposeWorld = glGetUniformLocation(program, "matInvTransposeWorld");

    const Camera camera;
    const M::TVector3<float> direction{camera.at.x - camera.eye.x, camera.at.y - camera.eye.y,
                                       camera.at.z - camera.eye.z};
    glUniform4f(glGetUniformLocation(program, "vecLightDir"), -direction.x, -direction.y,
                -direction.z, 0.0f);
    glUniform4f(glGetUniformLocation(program, "vecEye"), camera.eye.x, camera.eye.y,
                camera.eye.z, 0.0f);
    glUniform4f(glGetUniformLocation(program, "vecDiffuseColor"), 1, 0, 0, 1);
    glUniform4f(glGetUniformLocation(program, "vecSpecularColor"), 1, 1, 1, 1);
    glUniform1i(glGetUniformLocation(program, "txScene"), 0);
    // Direct3D's depth 0..1 onto GL's -1..1: z' = 2z - w.
    Platform::Matrix remap = Platform::Matrix::Identity();
    remap.m[2][2] = 2.0f;
    remap.m[3][2] = -1.0f;
    viewProjection =
        M::MatrixMultiply(M::MatrixMultiply(camera.View(), camera.Projection()), remap);

    const uint32_t white = 0xFFFFFFFF;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    const std::vector<Platform::SceneVertex> box = Orka::Testing::BoxVertices(kBoxHalfSize);
    vertices = static_cast<GLsizei>(box.size());
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(box.size() * sizeof box[0]), box.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Platform::SceneVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    return glGetError() == GL_NO_ERROR;
  }

  void Frame(double t) { Frame(t, Variant::kWhole); }

  void Frame(double t, Variant variant) {
    context->MakeCurrent();
    glClearColor(0.125f, 0.125f, 0.125f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
            (variant == Variant::kDepthStencilClear ? GL_STENCIL_BUFFER_BIT : 0));
    if (variant == Variant::kClearOnly) return glFinish();
    const bool flat = variant == Variant::kFlatColour || variant == Variant::kDepthOnly;
    const bool noColour = variant == Variant::kNoColourWrites || variant == Variant::kDepthOnly;
    if (flat) glUseProgram(flatProgram);
    if (noColour) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (variant == Variant::kNoFill) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, 1, 1);
    }
    if (variant == Variant::kNoRasterisation) glEnable(GL_RASTERIZER_DISCARD);
    const float w = 2.0f * static_cast<float>(t);
    for (int gi = -10; gi <= 10; ++gi) {
      for (int gj = -10; gj <= 10; ++gj) {
        const float i = static_cast<float>(gi), j = static_cast<float>(gj);
        const Platform::Matrix placed =
            M::MatrixTranslation(i, Mosa::CEffectFrozenBars::BarHeight(i, j, w, 0.0f), j);
        Platform::Matrix inverse = Platform::Matrix::Identity();
        M::MatrixInverse(placed, &inverse);
        const Platform::Matrix wvp = M::MatrixMultiply(placed, viewProjection);
        const Platform::Matrix normals = M::MatrixTranspose(inverse);
        if (flat) {
          glUniformMatrix4fv(flatWorldViewProj, 1, GL_TRUE, &wvp.m[0][0]);
        } else {
          glUniformMatrix4fv(worldViewProj, 1, GL_TRUE, &wvp.m[0][0]);
          glUniformMatrix4fv(world, 1, GL_TRUE, &placed.m[0][0]);
          glUniformMatrix4fv(invTransposeWorld, 1, GL_TRUE, &normals.m[0][0]);
        }
        glDrawArrays(GL_TRIANGLES, 0, vertices);
      }
    }
    glFinish();
    // Back to the whole frame's state.
    if (flat) glUseProgram(program);
    if (noColour) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
  }
};

// Pixels of the last frame that are not background, on each side: both
// must show the same field for the ratio to mean anything.
double EngineLitPixels(EngineSide& side) {
  // The last frame drawn may have left the other side's context current.
  side.gl.MakeCurrent();
  std::vector<uint32_t> argb;
  side.device->ReadBackBuffer(&argb);
  double lit = 0;
  for (uint32_t pixel : argb) lit += (pixel != kBackground);
  return lit;
}

double BareLitPixels(BareSide& side) {
  side.context->MakeCurrent();
  std::vector<uint32_t> rgba(size_t{kWidth} * kHeight);
  // GL_BGRA bytes read as a little-endian uint32_t give 0xAARRGGBB, the layout of kBackground, so
  // the pixels can be compared directly.
  glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, rgba.data());
  double lit = 0;
  for (uint32_t pixel : rgba) lit += (pixel != kBackground);
  return lit;
}

struct Sides {
  EngineSide engine;
  BareSide bare;
  std::string error;
  bool ready = false;
};

Sides* GetSides() {
  // Built at the first call and shared by both benchmark arguments. It is never deleted, and after
  // a failed setup the pointer is still valid, with ready false and the reason in error.
  static Sides* sides = [] {
    auto* s = new Sides;
    // && stops at the first failure, so error describes the side that failed and the bare side
    // isn't started after a failed engine.
    s->ready = s->engine.Init(&s->error) && s->bare.Init(&s->error);
    if (!s->ready) std::fprintf(stderr, "frozen_bars_vs_gl bench: %s\n", s->error.c_str());
    return s;
  }();
  return sides;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Counts only the calling thread's running time, so time it spends asleep in glFinish is left out.
// Seconds and nanoseconds are joined as milliseconds: 2 s and 500 000 000 ns give 2500.
double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Two frames at the same time in every iteration, the first then the
// second, 1/60 s further each time: per frame, the mean wall and drawing
// thread's CPU milliseconds of each.
struct PairTimes {
  double firstMs = 0.0, secondMs = 0.0, firstCpuMs = 0.0, secondCpuMs = 0.0;
};
template <class First, class Second>
PairTimes TimeInTurns(benchmark::State& state, const First& first, const Second& second) {
  PairTimes sum;
  double t = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double startCpu = ThreadCpuMilliseconds();
    first(t);
    const auto middle = Clock::now();
    const double middleCpu = ThreadCpuMilliseconds();
    second(t);
    const auto end = Clock::now();
    sum.firstMs += Milliseconds(middle - start);
    sum.secondMs += Milliseconds(end - middle);
    sum.firstCpuMs += middleCpu - startCpu;
    sum.secondCpuMs += ThreadCpuMilliseconds() - middleCpu;
    t += 1.0 / 60.0;
  }
  const double frames = static_cast<double>(state.iterations());
  return {sum.firstMs / frames, sum.secondMs / frames, sum.firstCpuMs / frames,
          sum.secondCpuMs / frames};
}

// Both frames in every iteration; the reported time is the pair.
void BM_FrozenBarsEngineVsBareGL(benchmark::State& state) {
  Sides* sides = GetSides();
  if (!sides->ready) {
    state.SkipWithError(("no headless GL: " + sides->error).c_str());
    return;
  }
  sides->engine.device->SetBatching(state.range(0) != 0);
  sides->engine.device->ResetCounters();
  const PairTimes times = TimeInTurns(
      state, [&](double t) { sides->engine.Frame(t); }, [&](double t) { sides->bare.Frame(t); });
  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = times.firstMs;
  state.counters["bare_gl_ms"] = times.secondMs;
  state.counters["engine_cpu_ms"] = times.firstCpuMs;
  state.counters["bare_gl_cpu_ms"] = times.secondCpuMs;
  // What the engine's 441 draws became in GL.
  const Platform::GLDevice::Counters& gl = sides->engine.device->GetCounters();
  state.counters["engine_gl_draw_calls"] = double(gl.drawCalls) / frames;
  state.counters["engine_gl_state_calls"] = double(gl.stateCalls) / frames;
  state.counters["engine_gl_uniform_uploads"] = double(gl.uniformUploads) / frames;
  state.counters["engine_lit_pixels"] = EngineLitPixels(sides->engine);
  state.counters["bare_lit_pixels"] = BareLitPixels(sides->bare);
  // The goal is below 0.5: one instanced draw against 441 separate ones.
  state.counters["engine_over_bare"] = times.secondMs > 0.0 ? times.firstMs / times.secondMs : 0.0;
}
BENCHMARK(BM_FrozenBarsEngineVsBareGL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole bare frame and one variant of it in every iteration. The
// variant's ratios to the whole frame, of wall time and of the drawing
// thread's CPU time, say what the stage it leaves out costs: kNoFill's
// CPU is the per-triangle work on this thread (vertex shading, setup), its
// wall time the floor of any frame that draws these triangles;
// kNoRasterisation's the vertex stage's part of it.
void BM_FrozenBarsFloor(benchmark::State& state) {
  Sides* sides = GetSides();
  if (!sides->ready) {
    state.SkipWithError(("no headless GL: " + sides->error).c_str());
    return;
  }
  const auto variant = static_cast<Variant>(state.range(0));
  state.SetLabel(VariantName(variant));
  const PairTimes times = TimeInTurns(
      state, [&](double t) { sides->bare.Frame(t); },
      [&](double t) { sides->bare.Frame(t, variant); });
  state.counters["bare_gl_ms"] = times.firstMs;
  state.counters["variant_ms"] = times.secondMs;
  state.counters["bare_gl_cpu_ms"] = times.firstCpuMs;
  state.counters["variant_cpu_ms"] = times.secondCpuMs;
  state.counters["variant_over_bare"] = times.firstMs > 0.0 ? times.secondMs / times.firstMs : 0.0;
  state.counters["variant_cpu_over_bare"] =
      times.firstCpuMs > 0.0 ? times.secondCpuMs / times.firstCpuMs : 0.0;
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.counters["lp_num_threads"] = threads ? std::atof(threads) : -1.0;  // -1: llvmpipe's default
}
BENCHMARK(BM_FrozenBarsFloor)
    ->DenseRange(0, int(Variant::kCount) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
