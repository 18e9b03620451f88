/*
 * Turns a session into compact JSON and back; text that is no valid record reads as nullopt
 * instead of throwing.
 */
#include "main/session.h"

#include <nlohmann/json.hpp>

namespace mirabont {

std::string write_session_json(const Session& session) {
  nlohmann::ordered_json j;
  j["owner"] = session.owner;
  j["token"] = session.token;
  if (session.email) j["email"] = *session.email;
  return j.dump();
}

std::optional<Session> read_session_json(std::string_view text) {
  // With exceptions off, malformed text parses to a discarded value, which is_object turns away
  // too.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto owner = j.find("owner");
  auto token = j.find("token");
  if (owner == j.end() || !owner->is_string() || token == j.end() || !token->is_string()) return std::nullopt;
  Session s{owner->get<std::string>(), token->get<std::string>(), std::nullopt};
  // A missing or null e-mail means none, but another non-string type voids the whole record.
  if (auto email = j.find("email"); email != j.end() && !email->is_null()) {
    if (!email->is_string()) return std::nullopt;
    s.email = email->get<std::string>();
  }
  return s;
}

}  // namespace mirabont
