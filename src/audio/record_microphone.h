#pragma once
// One recording from the default microphone, blocking until it is stopped, reaches 30
// seconds or fails. The stream is released on every way out, always before the samples are
// read, so the final read never races the data handler.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio_input.h"

namespace mirabont::audio {

// The clock and the pause between checks; tests replace both to run a recording without waiting.
struct RecordTiming {
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  std::function<void(std::chrono::milliseconds)> sleep;  // null: this thread sleeps
  std::chrono::milliseconds check_interval{35};
  std::chrono::milliseconds limit{30'000};  // counted from the stream's start
};

struct Recording {
  std::string base64;  // 16-bit little-endian samples, standard padded base64
};

// The recording, or an error code: "no_microphone", "no_input", "unsupported_microphone",
// "microphone_unavailable", "microphone_denied", "microphone_disconnected", "too_short".
std::variant<Recording, std::string> record_microphone(platform::AudioInput& input,
                                                       const std::shared_ptr<std::atomic<bool>>& stop,
                                                       const RecordTiming& timing = {});

// The samples as 2 bytes each, low byte first, in standard padded base64.
std::string encode_samples(const std::vector<std::int16_t>& samples);

}  // namespace mirabont::audio
