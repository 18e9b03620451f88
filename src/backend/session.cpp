/*
 * Converts a session to and from the JSON text that `store_session` puts in the keychain. The
 * reader accepts an object or a three-element array, and both forms share one rule for the e-mail.
 */
#include "backend/session.h"

#include <nlohmann/json.hpp>

#include "codecs/strict_json.h"

namespace mirabont {
namespace {

// A missing or null e-mail is none; any other non-string refuses the record.
bool read_email(const nlohmann::json* value, std::optional<std::string>& into) {
  if (!value || value->is_null()) return true;
  if (!value->is_string()) return false;
  into = value->get<std::string>();
  return true;
}

}  // namespace

std::string write_session_json(const Session& session) {
  // The ordered type keeps insertion order; the plain one would sort the members as email, owner,
  // token.
  nlohmann::ordered_json j;
  j["owner"] = session.owner;
  j["token"] = session.token;
  j["email"] = session.email ? nlohmann::ordered_json(*session.email) : nlohmann::ordered_json(nullptr);
  return j.dump();
}

std::optional<Session> read_session_json(std::string_view text) {
  auto j = parse_json_unique_members(text);
  if (!j) return std::nullopt;
  Session s;
  if (j->is_array()) {
    // The array needs all three places, so ["a","t"] is refused and ["a","t",null] is read, while
    // an object may leave the e-mail out.
    if (j->size() != 3 || !(*j)[0].is_string() || !(*j)[1].is_string()) return std::nullopt;
    s.owner = (*j)[0].get<std::string>();
    s.token = (*j)[1].get<std::string>();
    if (!read_email(&(*j)[2], s.email)) return std::nullopt;
    return s;
  }
  if (!j->is_object()) return std::nullopt;
  auto owner = j->find("owner");
  auto token = j->find("token");
  if (owner == j->end() || !owner->is_string() || token == j->end() || !token->is_string()) return std::nullopt;
  s.owner = owner->get<std::string>();
  s.token = token->get<std::string>();
  auto email = j->find("email");
  if (!read_email(email == j->end() ? nullptr : &*email, s.email)) return std::nullopt;
  return s;
}

}  // namespace mirabont
