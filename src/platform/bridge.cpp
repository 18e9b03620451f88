#include "platform/bridge.h"

#include "platform/folders.h"

namespace mirabont::platform {

std::optional<std::string> AppHandle::user_cache_dir() {
  std::string dir = platform::user_cache_dir();
  if (dir.empty()) return std::nullopt;
  return dir;
}

Answer::~Answer() {
  // Every call is answered exactly once; a call dropped without an answer still settles.
  if (!done_.load()) finish(false, Json("command ended without an answer"));
}

void Answer::finish(bool ok, const Json& value) {
  bool expected = false;
  if (!done_.compare_exchange_strong(expected, true)) return;
  if (deliver_) deliver_(ok, value);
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

}  // namespace mirabont::platform
