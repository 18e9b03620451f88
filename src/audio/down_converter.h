#pragma once
// The stream's data handler: down-mixes each frame to mono and converts the device's rate to
// 16 kHz by averaging every input frame since the previous output sample. The running sum,
// frame count and phase are carried from one block to the next, so block boundaries never
// change the result.
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/sample_buffer.h"
#include "platform/audio_input.h"

namespace mirabont::audio {

// The handler for a device of this configuration writing into `buffer`; nullopt for a sample
// format that has no conversion. Per block it takes the buffer's lock once and allocates nothing.
std::optional<platform::DataHandler> make_data_handler(const platform::InputConfig& config,
                                                       std::shared_ptr<SampleBuffer> buffer);

}  // namespace mirabont::audio
