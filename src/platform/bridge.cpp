/*
 * Turns a page's message text into a named call and sends one answer back through whichever
 * delivery function the transport supplied. The reader fills in the call's name and arguments, or
 * rejects through the call's own answer, so that answer must be set beforehand. Every resolve,
 * reject and dropped call ends in the same finishing step.
 */
#include "platform/bridge.h"

#include "codecs/strict_json.h"
#include "platform/folders.h"

namespace mirabont::platform {

std::optional<std::string> AppHandle::user_cache_dir() {
  // The qualifier selects the free function; unqualified, the name would find this method itself.
  std::string dir = platform::user_cache_dir();
  if (dir.empty()) return std::nullopt;
  return dir;
}

std::shared_ptr<Answer> Answer::sending_text(DeliverText deliver) {
  // The default constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<Answer> answer(new Answer());
  answer->deliver_text_ = std::move(deliver);
  return answer;
}

Answer::~Answer() {
  // Every call is answered exactly once; a call dropped without an answer still settles.
  if (!done_.load()) reject(Json("command ended without an answer"));
}

void Answer::finish(bool ok, const Json* value, std::string* text) {
  bool expected = false;
  // The atomic exchange lets one caller through, even across threads. After a resolve, a later
  // reject returns here without effect.
  if (!done_.compare_exchange_strong(expected, true)) return;
  if (deliver_text_) {
    deliver_text_(ok, text ? std::move(*text) : write_json(*value));
  } else if (deliver_) {
    if (value) return deliver_(ok, *value);
    // A value transport needs the text parsed; if that fails, even a resolve arrives as a
    // rejection.
    auto read = read_json(*text);
    if (read.ok()) deliver_(ok, read.value);
    else deliver_(false, Json("command answered with unreadable text"));
  }
}

bool read_bridge_message(std::string_view text, BridgeCall& call, Json* id) {
  if (id) *id = nullptr;
  auto message = std::make_shared<JsonTape>(read_json_tape(text));
  const JsonTape& tape = *message;
  if (tape.fault == JsonFault::too_deep) {
    call.answer->reject(malformed_message_rejection("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"));
    return false;
  }
  bool object = tape.ok() && tape[0].kind == JsonToken::Kind::object;
  if (id && object) {
    if (auto found = tape.member(0, "id"); found != kNoToken) *id = read_json(tape.bytes(found)).value;
  }
  auto cmd = object ? tape.member(0, "cmd") : kNoToken;
  if (cmd == kNoToken || tape[cmd].kind != JsonToken::Kind::string) {
    call.answer->reject(malformed_message_rejection());
    return false;
  }
  call.name = tape.string(cmd);
  auto args = tape.member(0, "args");
  if (args != kNoToken && tape[args].kind == JsonToken::Kind::object) {
    call.args = Json::object();
    // Moving the pointer leaves the tape where it is, now owned by the call, so its token indexes
    // stay valid.
    call.message = std::move(message);
    call.message_args = args;
  } else {
    // Absent or null arguments are valid; `"args": 5` clears the flag, yet the message still
    // counts as read.
    call.args_valid = args == kNoToken || tape.bytes(args) == "null";
  }
  return true;
}

bool is_channel_id(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    char c = id[i];
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at these indexes.
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string not_found_rejection(const std::string& command) { return "command " + command + " not found"; }

std::string invalid_argument_rejection(const std::string& command, const std::string& key) {
  return "invalid args `" + key + "` for command `" + command + "`";
}

std::string malformed_message_rejection(std::string_view why) {
  std::string text = "malformed bridge message";
  if (!why.empty()) text.append(": ").append(why);
  return text;
}

}  // namespace mirabont::platform
