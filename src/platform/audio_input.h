#pragma once
// The microphone as the capture code sees it, whatever the platform: the default input
// device, its own configuration, and an input stream that delivers blocks of interleaved
// samples in the device's format. Kept this small so that a test device can feed exact blocks
// and another platform's layer can stand beside the PulseAudio one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace mirabont::platform {

// Sample formats the capture code can convert; every other format a layer may meet
// (8-bit, 24-bit, other-endian, companded, ...) is `unsupported`.
enum class SampleFormat { f32, s16, s32, u16, unsupported };

struct InputConfig {
  std::uint32_t sample_rate = 0;  // frames per second
  std::uint16_t channels = 0;
  SampleFormat format = SampleFormat::unsupported;
};

// One delivered block: whole or partial frames of interleaved native-endian samples.
using DataHandler = std::function<void(std::span<const std::byte> block)>;
// Told of any stream error, the device going away included.
using ErrorHandler = std::function<void()>;

class InputStream {
 public:
  // Releasing the stream stops it; once the destructor returns no handler of it runs again.
  virtual ~InputStream() = default;
  virtual bool start() = 0;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // The device's default configuration; nullopt when it cannot be read.
  virtual std::optional<InputConfig> default_config() = 0;
  // A stream at the configuration's rate, channel count and format with the platform's
  // default buffering; null when it cannot be built. Handlers run on the layer's own threads.
  virtual std::unique_ptr<InputStream> build_stream(const InputConfig& config, DataHandler on_data,
                                                    ErrorHandler on_error) = 0;
};

class AudioInput {
 public:
  virtual ~AudioInput() = default;
  // The default input device; null when there is none (or no audio system to ask).
  virtual std::unique_ptr<InputDevice> default_device() = 0;
};

}  // namespace mirabont::platform
