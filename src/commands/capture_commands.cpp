// `capture` and `stop_capture`: one microphone recording at a time, held in the capture slot
// by its stop flag. `capture` fills the slot within the dispatcher's call, so a `stop_capture`
// sent after it always finds the flag, even before the recording has started; the recording
// then ends at its first check. It runs as a task of its own, which empties the slot and
// answers when the recording has ended, whatever the outcome.
#include <mutex>
#include <variant>

#include "audio/record_microphone.h"
#include "commands/commands.h"

namespace mirabont {

void command_capture(const CommandContext& context, platform::BridgeCall& call) {
  MicCapture& mic = context.records.mic;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard guard(mic.lock);
    if (mic.flag) return call.answer->reject("busy");
    mic.flag = stop;
  }
  auto record = [&mic, stop, answer = call.answer] {
    std::variant<audio::Recording, std::string> outcome = std::string("recording_failed");
    try {
      outcome = audio::record_microphone(*mic.input, stop, mic.timing);
    } catch (...) {
      outcome = std::string("recording_failed");  // the recording ended abnormally
    }
    {
      std::lock_guard guard(mic.lock);
      mic.flag.reset();
    }
    if (auto* recording = std::get_if<audio::Recording>(&outcome)) return answer->resolve(std::move(recording->base64));
    answer->reject(std::get<std::string>(outcome));
  };
  try {
    context.tasks.spawn_blocking(std::move(record));
  } catch (...) {
    // No thread for the recording: free the slot rather than answer "busy" for ever.
    std::lock_guard guard(mic.lock);
    mic.flag.reset();
    call.answer->reject("recording_failed");
  }
}

void command_stop_capture(const CommandContext& context, platform::BridgeCall& call) {
  MicCapture& mic = context.records.mic;
  {
    std::lock_guard guard(mic.lock);
    if (mic.flag) mic.flag->store(true);
  }
  call.answer->resolve(nullptr);
}

}  // namespace mirabont
