// The editor's idle frame against the size of the document: `mosa --edit`
// (the whole CMosa frame: the shown group rendered at the paused preview
// time, then the control tree) on a headless OpenGL device of 1024 x 768,
// with 20, 2,000 and 20,000 effects in "main". The effects are cameras
// (they set matrices and draw nothing), spread over the 60 s group eight
// layers deep without overlapping, so at the default zoom every box is in
// view and 2,000 of them are a few pixels wide each. Every frame ends with
// glFinish.
//
// BM_EditorIdleFrame is the whole frame as the program runs it (the
// editor's other per-frame work included); BM_TimelineDraw is the group
// editor's drawing alone in the same editor, the timeline's part of it;
// BM_TimelineRelayout the layout of its boxes that each step of a drag
// repeats.
// The counter fps is frames per second of wall clock.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/builder_set.h"
#include "controls/control_drawing.h"
#include "demo/group.h"
#include "editor/group_editor.h"
#include "editor/group_editor_panel.h"
#include "editor/mosa.h"
#include "platform/framework.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"
#include "platform/memory.h"

namespace {

namespace Platform = Orka::Platform;

constexpr uint32_t kWidth = 1024, kHeight = 768;

// A framework that runs no loop: it makes a GL device on a headless
// context, reports it to the application as the real framework does, and
// renders a frame when asked.
class HeadlessFramework : public Platform::Framework {
 public:
  HeadlessFramework() { Platform::SetFramework(this); }
  ~HeadlessFramework() override {
    Shutdown();
    if (Platform::GetFramework() == this) Platform::SetFramework(nullptr);
  }

  void SetCallbacks(const Platform::FrameworkCallbacks& callbacks) override {
    callbacks_ = callbacks;
  }
  void SetCursorSettings(bool, bool) override {}
  Platform::Result Init(bool, bool, bool) override { return Platform::kOk; }
  Platform::Result CreateWindow(const std::string&) override { return Platform::kOk; }
  Platform::Result CreateDevice(uint32_t, bool, uint32_t, uint32_t) override {
    context_ = Platform::HeadlessContext::Create(&error);
    if (!context_) return Platform::kFail;
    device_ = Platform::GLDevice::Create(kWidth, kHeight,
                                         Platform::GLDevice::Target::kOwnFramebuffer, &error);
    if (!device_) return Platform::kFail;
    Platform::DeviceCaps caps;
    caps.postPixelShaderBlending = true;
    Platform::DeviceSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    if (callbacks_.modifyDeviceSettings) callbacks_.modifyDeviceSettings(&settings, caps);
    const Platform::SurfaceDesc backBuffer = device_->GetBackBufferDesc();
    if (callbacks_.deviceCreated) callbacks_.deviceCreated(device_.get(), backBuffer);
    if (callbacks_.deviceReset) callbacks_.deviceReset(device_.get(), backBuffer);
    return Platform::kOk;
  }
  Platform::Result MainLoop() override { return Platform::kOk; }
  int GetExitCode() const override { return 0; }
  void Shutdown() override {
    if (!device_) return;
    if (callbacks_.deviceLost) callbacks_.deviceLost();
    if (callbacks_.deviceDestroyed) callbacks_.deviceDestroyed();
    device_.reset();
    context_.reset();
  }
  Platform::Device* GetDevice() override { return device_.get(); }
  std::string GetFrameStats() const override { return {}; }
  bool IsWindowed() const override { return true; }
  void Close() override {}

  void Frame() {
    time_ += 1.0 / 60.0;
    if (callbacks_.frameMove) callbacks_.frameMove(time_, 1.0f / 60.0f);
    if (callbacks_.frameRender) callbacks_.frameRender(device_.get(), time_, 1.0f / 60.0f);
    glFinish();
  }

  std::string error;

 private:
  Platform::FrameworkCallbacks callbacks_;
  std::unique_ptr<Platform::HeadlessContext> context_;
  std::unique_ptr<Platform::GLDevice> device_;
  double time_ = 0.0;
};

// The editor in an empty folder with effects cameras in "main".
class EditorBench {
 public:
  EditorBench(benchmark::State& state, int effects) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Platform::KeepFreedMemoryForReuse();  // as the program does
    previous_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path() /
              ("mosa-editor-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    builders_ = std::make_unique<Orka::App::CBuilderSet>();
    app_ = std::make_unique<Mosa::CMosa>(true);
    app_->Run(false);
    if (!framework_.GetDevice()) {
      state.SkipWithError(("no headless OpenGL device: " + framework_.error).c_str());
      return;
    }
    framework_.Frame();  // loads (no demo.dem: an empty demo) and shows "main"
    app_->messageBoxes.Clear();

    Mosa::CGroup* main = app_->FindGroup("main");
    const int perLayer = (effects + Mosa::CGroup::kLayerCount - 1) / Mosa::CGroup::kLayerCount;
    const double span = main->length / perLayer;
    for (int k = 0; k < effects; ++k) {
      const double start = (k / Mosa::CGroup::kLayerCount) * span;
      app_->AddEffect("Mosa::CEffectCamera", "bench" + std::to_string(k), "main", start,
                      start + span * 0.9, k % Mosa::CGroup::kLayerCount);
    }
    app_->groupEditor->panel->ShowGroup(nullptr);
    app_->groupEditor->panel->ShowGroup(main);
    for (int k = 0; k < 3; ++k) framework_.Frame();
    ready_ = true;
  }
  ~EditorBench() {
    app_.reset();
    builders_.reset();
    framework_.Shutdown();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool Ready() const { return ready_; }
  HeadlessFramework& Framework() { return framework_; }
  Mosa::CMosa& App() { return *app_; }

 private:
  std::filesystem::path previous_, folder_;
  HeadlessFramework framework_;
  std::unique_ptr<Orka::App::CBuilderSet> builders_;
  std::unique_ptr<Mosa::CMosa> app_;
  bool ready_ = false;
};

void BM_EditorIdleFrame(benchmark::State& state) {
  EditorBench bench(state, static_cast<int>(state.range(0)));
  if (!bench.Ready()) return;
  for (auto _ : state) bench.Framework().Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditorIdleFrame)->Arg(20)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TimelineDraw(benchmark::State& state) {
  EditorBench bench(state, static_cast<int>(state.range(0)));
  if (!bench.Ready()) return;
  Mosa::CGroupEditor& timeline = *bench.App().groupEditor;
  Platform::Device* device = bench.Framework().GetDevice();
  for (auto _ : state) {
    device->BeginScene();
    Orka::App::CControl* roots[] = {&timeline};
    Orka::App::DrawControls(roots);
    device->EndScene();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimelineDraw)->Arg(20)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

namespace {

// What every step of a drag on the timeline costs besides the drawing: the
// boxes laid out again, lanes and all.
void BM_TimelineRelayout(benchmark::State& state) {
  EditorBench bench(state, static_cast<int>(state.range(0)));
  if (!bench.Ready()) return;
  Mosa::CGroupEditorPanel& panel = *bench.App().groupEditor->panel;
  for (auto _ : state) panel.Relayout();
}
BENCHMARK(BM_TimelineRelayout)->Arg(20)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
