#pragma once
// The page-to-native bridge as the program's commands see it, whatever the transport:
// a named call with a JSON argument object and a one-time answer, plus channels and the
// application handle. Answers may be given on any thread; they are delivered on the main thread.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace mirabont::platform {

using Json = nlohmann::json;

// What the application lets a command do beyond answering: end the process through the
// event loop, send a message on a channel the page opened, or find the application's folders.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual void request_exit(int code) = 0;
  virtual void send_channel(const std::string& channel, const Json& message) = 0;
  // The user's cache directory as the platform names it; nothing when it cannot be resolved.
  virtual std::optional<std::string> user_cache_dir();
};

// The one-time answer of a call. `deliver` receives true and the value, or false and the
// rejection (an error code string, or the shell's own rejection text).
class Answer {
 public:
  using Deliver = std::function<void(bool ok, const Json& value)>;
  explicit Answer(Deliver deliver) : deliver_(std::move(deliver)) {}
  ~Answer();
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  void resolve(const Json& value) { finish(true, value); }
  void reject(const Json& value) { finish(false, value); }
  bool answered() const { return done_.load(); }

 private:
  void finish(bool ok, const Json& value);
  Deliver deliver_;
  std::atomic<bool> done_{false};
};

struct BridgeCall {
  std::string name;
  Json args;                // the argument object; null when the page sent none
  bool args_valid = true;   // false when the page sent something that is not a JSON object
  std::shared_ptr<Answer> answer;
};

// Whether a text has the form of the page's channel identifiers (a lowercase hyphenated
// UUID, as the page makes them). Messages go out through AppHandle::send_channel.
bool is_channel_id(const std::string& id);

// The shell's own rejections, used for calls that never reach a command's routine.
std::string not_found_rejection(const std::string& command);
std::string invalid_argument_rejection(const std::string& command, const std::string& key);

}  // namespace mirabont::platform
