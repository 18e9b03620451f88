/*
 * Turns raw device blocks of interleaved samples into 16-bit mono at the output rate.
 * `make_data_handler` picks the converter for the device's sample format, and the handler it
 * returns keeps its own running state while appending to the shared buffer under that buffer's
 * lock. Each frame is averaged across its channels and added to a sum, which goes out as one
 * sample when the phase reaches the input rate. The input rate must be at least `kOutputRate`,
 * since one frame yields at most one sample.
 */
#include "audio/down_converter.h"

#include <cmath>
#include <cstring>

namespace mirabont::audio {
namespace {

float from_f32(float x) { return x; }
float from_s16(std::int16_t x) { return static_cast<float>(x) / 32768.0f; }
float from_s32(std::int32_t x) { return static_cast<float>(x) / 2147483648.0f; }
// Unsigned samples have silence at 32768, so 0 becomes -1.0 and 32768 becomes 0.0.
float from_u16(std::uint16_t x) { return static_cast<float>(static_cast<int>(x) - 32768) / 32768.0f; }

std::int16_t to_sample(float mean) {
  // Tested first because fmax drops a NaN and would return -1.0, a full-scale click instead of
  // silence.
  if (std::isnan(mean)) return 0;
  float scaled = std::fmin(std::fmax(mean, -1.0f), 1.0f) * 32767.0f;
  scaled = std::fmin(std::fmax(scaled, -32768.0f), 32767.0f);
  return static_cast<std::int16_t>(scaled);  // truncates toward zero
}

template <typename Sample, float (*Convert)(Sample)>
class DownConverter {
 public:
  DownConverter(const platform::InputConfig& config, std::shared_ptr<SampleBuffer> buffer)
      : channels_(config.channels), input_rate_(config.sample_rate), buffer_(std::move(buffer)) {}

  void operator()(std::span<const std::byte> block) {
    std::lock_guard guard(buffer_->lock);
    auto& samples = buffer_->samples;
    const std::size_t frame_bytes = sizeof(Sample) * channels_;
    // A zero channel count gives no frames instead of a division by zero.
    const std::size_t frames = frame_bytes ? block.size() / frame_bytes : 0;  // whole frames only
    const std::byte* at = block.data();
    for (std::size_t f = 0; f < frames && samples.size() < kMaxSamples; ++f) {
      float value = 0.0f;
      for (std::uint32_t c = 0; c < channels_; ++c, at += sizeof(Sample)) {
        Sample x;
        std::memcpy(&x, at, sizeof x);  // blocks need not be aligned for the sample type
        value += Convert(x);
      }
      value /= static_cast<float>(channels_);
      sum_ += value;
      frame_count_ += 1;
      phase_ += kOutputRate;
      // At 48000 Hz the phase runs 16000, 32000, 48000, so every third frame emits; at 44100 Hz
      // the remainder 3900 carries over, and the fifth group needs only two frames.
      if (phase_ >= input_rate_) {
        phase_ -= input_rate_;
        samples.push_back(to_sample(sum_ / static_cast<float>(frame_count_)));
        sum_ = 0.0f;
        frame_count_ = 0;
      }
    }
  }

 private:
  std::uint32_t channels_;
  std::uint32_t input_rate_;
  std::shared_ptr<SampleBuffer> buffer_;
  float sum_ = 0.0f;
  std::uint32_t frame_count_ = 0;
  std::uint32_t phase_ = 0;
};

}  // namespace

std::optional<platform::DataHandler> make_data_handler(const platform::InputConfig& config,
                                                       std::shared_ptr<SampleBuffer> buffer) {
  using platform::SampleFormat;
  switch (config.format) {
    case SampleFormat::f32: return DownConverter<float, from_f32>(config, std::move(buffer));
    case SampleFormat::s16: return DownConverter<std::int16_t, from_s16>(config, std::move(buffer));
    case SampleFormat::s32: return DownConverter<std::int32_t, from_s32>(config, std::move(buffer));
    case SampleFormat::u16: return DownConverter<std::uint16_t, from_u16>(config, std::move(buffer));
    case SampleFormat::unsupported: break;
  }
  return std::nullopt;
}

}  // namespace mirabont::audio
