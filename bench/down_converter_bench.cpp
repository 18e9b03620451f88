// Throughput of the capture data handler on the blocks a device delivers (about 20 ms each).
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/down_converter.h"

namespace {

using mirabont::platform::InputConfig;
using mirabont::platform::SampleFormat;

// Sample has to agree with config.format, because the handler receives the block as plain bytes
// and has only the config to tell it their layout.
template <typename Sample>
void convert_blocks(benchmark::State& state, InputConfig config) {
  // A fiftieth of a second: 960 frames at 48000 Hz, 882 at 44100 Hz. In stereo that makes blocks
  // of 1920 and 1764 samples.
  const std::size_t frames = config.sample_rate / 50;
  std::vector<Sample> block(frames * config.channels);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<Sample>(i % 100);
  auto bytes = std::as_bytes(std::span(block));
  auto buffer = std::make_shared<mirabont::audio::SampleBuffer>();
  auto handler = *mirabont::audio::make_data_handler(config, buffer);
  for (auto _ : state) {
    handler(bytes);
    if (buffer->samples.size() >= mirabont::audio::kMaxSamples - 1000) buffer->samples.clear();  // keeps the reserve
  }
  // Counts frames, not single samples, so the reported rate divided by the sample rate says how
  // many times faster than real time the handler runs.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames));
}

void float_48k_stereo(benchmark::State& state) { convert_blocks<float>(state, {48000, 2, SampleFormat::f32}); }
void s16_44k_stereo(benchmark::State& state) { convert_blocks<std::int16_t>(state, {44100, 2, SampleFormat::s16}); }
BENCHMARK(float_48k_stereo);
BENCHMARK(s16_44k_stereo);

}  // namespace

BENCHMARK_MAIN();
