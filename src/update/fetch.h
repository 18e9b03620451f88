#pragma once
// A GET from the update host bounded in size and time. The time limit covers the whole
// exchange (connection, head and body) and replaces the client's default; the size limit is
// checked against the announced length before any body byte is read, and again while
// reading, so an oversized answer never grows past it.
#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/http_client.h"
#include "update/update_error.h"

namespace mirabont::update {

// The body of a 200 answer of at most `limit` bytes; update_offline when no such answer came
// (no connection, any other status, redirects included, a failed read, the time limit);
// invalid_update when the answer is larger than the limit, announced or sent.
std::variant<std::string, UpdateError> fetch_bounded(const platform::HttpClient& client, const std::string& url,
                                                     std::uint64_t limit, std::chrono::milliseconds time_limit);

}  // namespace mirabont::update
