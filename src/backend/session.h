#pragma once
// The signed-in account as the keychain keeps it. Written as compact JSON with the members
// in the order owner, token, email (null when there is none); read strictly: members in any
// order, unknown ones ignored, a repeated member or a wrong type refused, and the array form
// [owner, token, email] accepted too.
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
