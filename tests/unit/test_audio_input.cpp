/*
 * Hands the code under test a device and a stream that both refer back to one TestAudioInput,
 * which holds the handlers, flags and counters. Building a stream stores its handlers there, a
 * successful start lets feed() deliver, and destroying the stream withdraws both. The handlers run
 * with the mutex held, and the owner must outlive its devices and streams.
 */
#include "test_audio_input.h"

#include <chrono>
#include <stdexcept>

namespace mirabont::testing {

class TestAudioInput::Stream final : public platform::InputStream {
 public:
  explicit Stream(TestAudioInput& owner) : owner_(owner) {}
  ~Stream() override {
    // Waits for a handler that feed() or fail() is running, so a handler must not destroy its own
    // stream.
    std::lock_guard guard(owner_.lock_);
    owner_.running_ = false;
    owner_.on_data_ = nullptr;
    owner_.on_error_ = nullptr;
    ++owner_.released_;
  }
  bool start() override {
    if (owner_.start_fails) return false;
    // Runs before the lock is taken and before `running_` is set, so a feed() from this hook still
    // answers false.
    if (owner_.on_start) owner_.on_start();
    {
      std::lock_guard guard(owner_.lock_);
      owner_.running_ = true;
    }
    owner_.started_cv_.notify_all();
    return true;
  }

 private:
  TestAudioInput& owner_;
};

class TestAudioInput::Device final : public platform::InputDevice {
 public:
  explicit Device(TestAudioInput& owner) : owner_(owner) {}
  std::optional<platform::InputConfig> default_config() override { return owner_.config; }
  std::unique_ptr<platform::InputStream> build_stream(const platform::InputConfig& config, platform::DataHandler on_data,
                                                      platform::ErrorHandler on_error) override {
    if (owner_.build_fails) return nullptr;
    std::lock_guard guard(owner_.lock_);
    ++owner_.built_;
    owner_.built_with_ = config;
    owner_.on_data_ = std::move(on_data);
    owner_.on_error_ = std::move(on_error);
    return std::make_unique<Stream>(owner_);
  }

 private:
  TestAudioInput& owner_;
};

std::unique_ptr<platform::InputDevice> TestAudioInput::default_device() {
  if (lookup_throws) throw std::runtime_error("audio layer failure");
  if (!present) return nullptr;
  return std::make_unique<Device>(*this);
}

bool TestAudioInput::feed(std::span<const std::byte> block) {
  std::lock_guard guard(lock_);  // held like an audio thread's lock: release waits for it
  if (!running_) return false;
  on_data_(block);
  return true;
}

bool TestAudioInput::fail() {
  std::lock_guard guard(lock_);
  // Tests the handler, not `running_`, so a stream that was built but not yet started can also
  // fail.
  if (!on_error_) return false;
  on_error_();
  return true;
}

bool TestAudioInput::wait_until_started() {
  std::unique_lock guard(lock_);
  // An already started stream returns at once; one released before the waiter looks counts as not
  // started.
  return started_cv_.wait_for(guard, std::chrono::seconds(60), [this] { return running_; });
}

int TestAudioInput::built() const {
  std::lock_guard guard(lock_);
  return built_;
}
int TestAudioInput::released() const {
  std::lock_guard guard(lock_);
  return released_;
}
std::optional<platform::InputConfig> TestAudioInput::built_with() const {
  std::lock_guard guard(lock_);
  return built_with_;
}

}  // namespace mirabont::testing
