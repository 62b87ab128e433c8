// Frames per second of offline rendering of the sample demo at 1024 x 768:
// the playback frame's work stepping through "main" at 30 frames per
// second, each frame read back, and then
//   mode 0: nothing more (the frame rate without encoding),
//   mode 1: handed to the PNG encoder pool through pixel-buffer reads, as
//           --render does,
//   mode 2: encoded on the render thread as one PNG after another with the
//           default encoding (how --render used to work).
// Needs the sample made by the build (build/sample); skips without it.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_bench.h"
#include "platform/image/image_file.h"
#include "platform/output/png_sequence.h"

namespace {

namespace Platform = Orka::Platform;

void BM_OfflineRender(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  Mosa::Bench::SampleBench sample(state);
  if (!sample.Ready()) return;
  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("mosa_bench_offline_" + std::to_string(::getpid()));
  std::filesystem::create_directories(out);
  Platform::GLDevice* device = sample.Device();
  const unsigned encoders = Platform::DefaultEncoderThreads();
  auto pool = std::make_unique<Platform::PngSequence>(out.string(), encoders, encoders * 2);
  const int frames = sample.Frames();
  uint64_t frame = 0;
  const auto desc = device->GetBackBufferDesc();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sample.DrawFrame(static_cast<double>(frame % frames) / 30.0);
    if (mode == 1) {
      device->StartBackBufferRead();
      if (device->PendingBackBufferReads() == Platform::GLDevice::kPendingReads) {
        Platform::RenderedFrame rendered{frame, desc.width, desc.height, {}};
        device->CollectBackBufferRead(&rendered.bottomUpArgb);
        pool->Write(std::move(rendered));
      }
    } else {
      std::vector<uint32_t> pixels;
      device->ReadBackBuffer(&pixels);
      if (mode == 2)
        Platform::WritePngFile((out / Platform::OfflineFrameName(frame)).string(), desc.width,
                               desc.height, pixels);
    }
    ++frame;
  }
  // The encoders' backlog belongs to the measured work: the frame rate
  // counts until the last file is written.
  while (device->PendingBackBufferReads() > 0) {
    Platform::RenderedFrame rendered{frame++, desc.width, desc.height, {}};
    device->CollectBackBufferRead(&rendered.bottomUpArgb);
    pool->Write(std::move(rendered));
  }
  pool->Finish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["fps"] = static_cast<double>(state.iterations()) / seconds;
  pool.reset();
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_OfflineRender)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

}  // namespace
