#pragma once
// The page-to-native bridge as the program's commands see it, whatever the transport:
// a named call with a JSON argument object and a one-time answer, plus channels and the
// application handle. Answers may be given on any thread; they are delivered on the main thread.
//
// The page's message text is read here, once, by the program's JSON reader with its nesting
// limit (codecs/json_tape.h), into a list of its values without a tree; each argument is
// read into a value when a command asks for it, or stays text for a command that keeps it
// as text. An answer
// is a JSON value, or JSON text already written and checked by the command (`load` hands on
// the stored workspace that way, without building a tree). Transports that send text (the
// shell, the bridge console) get either as text written once; others get a value.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "codecs/json_tape.h"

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
  // The same as the value's JSON text in the program's written form.
  using DeliverText = std::function<void(bool ok, std::string&& text)>;
  explicit Answer(Deliver deliver) : deliver_(std::move(deliver)) {}
  // For transports that send text.
  static std::shared_ptr<Answer> sending_text(DeliverText deliver);
  ~Answer();
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  void resolve(const Json& value) { finish(true, &value, nullptr); }
  void reject(const Json& value) { finish(false, &value, nullptr); }
  // Resolves with a value given as its JSON text, which the caller has checked: one value in
  // the written form, within the nesting limit. A text transport sends it as it is.
  void resolve_text(std::string text) { finish(true, nullptr, &text); }
  bool answered() const { return done_.load(); }

 private:
  Answer() = default;
  void finish(bool ok, const Json* value, std::string* text);
  Deliver deliver_;
  DeliverText deliver_text_;
  std::atomic<bool> done_{false};
};

struct BridgeCall {
  std::string name;
  Json args;                // the argument object; null when the page sent none
  bool args_valid = true;   // false when the page sent something that is not a JSON object
  // When the call was read from a message text: the message, read once and checked whole.
  // The argument object's members are read into `args` only when a command asks for one
  // (commands/args.h), so a large member that a command keeps as text (`save`'s workspace)
  // never becomes a tree. The tape points into the transport's text, which lives only while
  // the transport's handler runs: commands read their arguments within it (commands/dispatcher.h).
  std::shared_ptr<const JsonTape> message;
  std::size_t message_args = kNoToken;  // the argument object's token in `message`
  std::shared_ptr<Answer> answer;
};

// Reads the page's message text, {"cmd": name, "args": object or null}, into the call's name
// and arguments. When it is not such a message, or nests deeper than the reader's limit, the
// call's answer is rejected with the shell's malformed-message error and the answer is false.
// `id`, when given, receives the message's `id` member, moved out before any rejection (the
// bridge console's lines carry one), or null.
bool read_bridge_message(std::string_view text, BridgeCall& call, Json* id = nullptr);

// Whether a text has the form of the page's channel identifiers (a lowercase hyphenated
// UUID, as the page makes them). Messages go out through AppHandle::send_channel.
bool is_channel_id(const std::string& id);

// The shell's own rejections, used for calls that never reach a command's routine.
std::string not_found_rejection(const std::string& command);
std::string malformed_message_rejection(std::string_view why = {});
std::string invalid_argument_rejection(const std::string& command, const std::string& key);

}  // namespace mirabont::platform
