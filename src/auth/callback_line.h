#pragma once
// The check of the loopback callback's request line. The browser comes back with
// "GET /mirabont/callback?state=...&code=... HTTP/1.1"; only a line whose first `state`
// pair is the attempt's client state, with no second `state` and exactly one well-formed
// `code`, is accepted.
#include <optional>
#include <string>
#include <string_view>

namespace mirabont::auth {

// The code when the line is accepted; nullopt when it is rejected.
std::optional<std::string> check_callback_line(std::string_view line, std::string_view client_state);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace mirabont::auth
