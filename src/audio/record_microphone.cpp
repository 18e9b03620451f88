/*
 * Runs one recording on the calling thread: it opens the device, lets the data handler fill a
 * shared buffer, polls until an end condition, then releases the stream and encodes what was
 * gathered. The buffer and the failure flag are shared with the stream's callbacks, while the stop
 * flag comes from the caller. A failed step returns its error code without any partial audio.
 */
#include "audio/record_microphone.h"

#include <sodium.h>

#include <thread>

#include "audio/down_converter.h"

namespace mirabont::audio {

namespace {
constexpr std::size_t kMinSamples = 2400;  // 0.15 seconds
}

std::string encode_samples(const std::vector<std::int16_t>& samples) {
  std::string bytes(samples.size() * 2, '\0');
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Going through unsigned makes the shift bring in zeros: -2 is 0xFFFE and is stored as FE FF.
    auto x = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<char>(x & 0xff);
    bytes[2 * i + 1] = static_cast<char>(x >> 8);
  }
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

std::variant<Recording, std::string> record_microphone(platform::AudioInput& input,
                                                       const std::shared_ptr<std::atomic<bool>>& stop,
                                                       const RecordTiming& timing) {
  auto device = input.default_device();
  if (!device) return std::string("no_microphone");
  auto config = device->default_config();
  if (!config || config->channels == 0) return std::string("no_input");
  // The converter emits at most one sample per frame, so a slower device could not reach the
  // output rate.
  if (config->sample_rate < kOutputRate) return std::string("unsupported_microphone");

  auto buffer = std::make_shared<SampleBuffer>();
  auto failed = std::make_shared<std::atomic<bool>>(false);
  auto on_data = make_data_handler(*config, buffer);
  if (!on_data) return std::string("unsupported_microphone");

  auto stream = device->build_stream(*config, std::move(*on_data), [failed] { failed->store(true); });
  if (!stream) return std::string("microphone_unavailable");
  if (!stream->start()) return std::string("microphone_denied");  // `stream` is released on return

  const auto started = timing.now();
  for (;;) {
    // Stop and the limit are checked before the failure flag, so a device lost in the same pass
    // does not discard the samples.
    if (stop->load()) break;
    if (timing.now() - started >= timing.limit) break;
    if (failed->load()) return std::string("microphone_disconnected");
    if (timing.sleep) timing.sleep(timing.check_interval);
    else std::this_thread::sleep_for(timing.check_interval);
  }

  stream.reset();
  std::lock_guard guard(buffer->lock);
  if (buffer->samples.size() < kMinSamples) return std::string("too_short");
  return Recording{encode_samples(buffer->samples)};
}

}  // namespace mirabont::audio
