#pragma once
// The signed-in account as the keychain keeps it: compact JSON {"owner","token","email"?}.
#include <optional>
#include <string>
#include <string_view>

namespace mirabont {

struct Session {
  std::string owner;
  std::string token;
  std::optional<std::string> email;
  bool operator==(const Session&) const = default;
};

std::string write_session_json(const Session& session);
// nullopt when the text is not a session record.
std::optional<Session> read_session_json(std::string_view text);

}  // namespace mirabont
