#pragma once
// A microphone for tests: its configuration and every failure point are set by the test,
// and the test feeds exact blocks (or a stream error) to the live stream itself. Like a real
// layer it never runs a handler after the stream was released.
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio_input.h"

namespace mirabont::testing {

class TestAudioInput final : public platform::AudioInput {
 public:
  // What the device reports and where it fails; tests set these before recording.
  bool present = true;
  bool lookup_throws = false;  // the layer fails abnormally
  std::optional<platform::InputConfig> config = platform::InputConfig{16000, 1, platform::SampleFormat::s16};
  bool build_fails = false;
  bool start_fails = false;
  std::function<void()> on_start;  // runs inside a successful start

  std::unique_ptr<platform::InputDevice> default_device() override;

  // Delivers a block to the started stream; false (and nothing delivered) when there is none.
  bool feed(std::span<const std::byte> block);
  template <typename T>
  bool feed_samples(const std::vector<T>& samples) {
    return feed(std::as_bytes(std::span(samples)));
  }
  bool fail();  // reports a stream error, as when the device goes away

  // Blocks until a stream has been started (true) or a few seconds passed (false).
  bool wait_until_started();

  int built() const;
  int released() const;
  std::optional<platform::InputConfig> built_with() const;

 private:
  class Device;
  class Stream;
  mutable std::mutex lock_;
  std::condition_variable started_cv_;
  platform::DataHandler on_data_;
  platform::ErrorHandler on_error_;
  bool running_ = false;
  int built_ = 0, released_ = 0;
  std::optional<platform::InputConfig> built_with_;
};

}  // namespace mirabont::testing
