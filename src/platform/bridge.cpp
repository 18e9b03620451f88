#include "platform/bridge.h"

#include "codecs/strict_json.h"
#include "platform/folders.h"

namespace mirabont::platform {

std::optional<std::string> AppHandle::user_cache_dir() {
  std::string dir = platform::user_cache_dir();
  if (dir.empty()) return std::nullopt;
  return dir;
}

std::shared_ptr<Answer> Answer::sending_text(DeliverText deliver) {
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
  if (!done_.compare_exchange_strong(expected, true)) return;
  if (deliver_text_) {
    deliver_text_(ok, text ? std::move(*text) : write_json(*value));
  } else if (deliver_) {
    if (value) return deliver_(ok, *value);
    auto read = read_json(*text);
    if (read.ok()) deliver_(ok, read.value);
    else deliver_(false, Json("command answered with unreadable text"));
  }
}

bool read_bridge_message(std::string_view text, BridgeCall& call, Json* id) {
  if (id) *id = nullptr;
  auto read = read_json(text);
  if (read.fault == JsonFault::too_deep) {
    call.answer->reject(malformed_message_rejection("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"));
    return false;
  }
  Json& envelope = read.value;
  if (id && envelope.is_object()) {
    if (auto found = envelope.find("id"); found != envelope.end()) *id = std::move(*found);
  }
  auto cmd = envelope.is_object() ? envelope.find("cmd") : envelope.end();
  if (!read.ok() || cmd == envelope.end() || !cmd->is_string()) {
    call.answer->reject(malformed_message_rejection());
    return false;
  }
  call.name = std::move(cmd->get_ref<std::string&>());
  auto args = envelope.find("args");
  if (args != envelope.end() && args->is_object()) call.args = std::move(*args);
  else call.args_valid = args == envelope.end() || args->is_null();
  return true;
}

bool is_channel_id(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    char c = id[i];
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
