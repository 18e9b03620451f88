#pragma once
// The audio input layer over PulseAudio's asynchronous API with a threaded main loop (the
// simple API blocks with no time-out). Each device holds its own connection; its streams keep
// that connection alive, so a stream may outlive the device object that built it.
#include <memory>

#include "platform/audio_input.h"

namespace mirabont::platform {

class PulseAudioInput final : public AudioInput {
 public:
  // The default source of the user's PulseAudio server, as "@DEFAULT_SOURCE@" names it.
  // No server (none is spawned) or no source: no device.
  std::unique_ptr<InputDevice> default_device() override;
};

}  // namespace mirabont::platform
