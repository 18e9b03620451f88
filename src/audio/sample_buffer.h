#pragma once
// The recording's 16 kHz mono samples, shared by the stream's data handler and the recording
// task. Its full size is reserved before the stream is built so that the handler never
// allocates; it never holds more than `kMaxSamples`.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace mirabont::audio {

inline constexpr std::uint32_t kOutputRate = 16000;
inline constexpr std::size_t kMaxSamples = 480000;  // 30 seconds

struct SampleBuffer {
  SampleBuffer() { samples.reserve(kMaxSamples); }
  std::mutex lock;
  std::vector<std::int16_t> samples;
};

}  // namespace mirabont::audio
