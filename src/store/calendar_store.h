#pragma once
// The calendar store: one row per owner in `calendars`, guarded by an optimistic version.
// The caller holds the database lock for every call.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace mirabont::store {

using Json = nlohmann::json;

struct StoreRead {
  std::int64_t version = 0;  // 0 when the owner has no row
  Json data;                 // null when the owner has no row
};

// Error codes are the bridge's: "read_failed", "invalid_storage".
std::variant<StoreRead, std::string> read_calendar(sqlite3* db, const std::string& owner);

// The stored form of a document: compact, every object's members in ascending byte order.
std::string payload_text(const Json& data);

// `plans` an object, `notes` an array, `cursor` an integer from 0 to 2^64-1.
bool has_workspace_shape(const Json& data);

// Writes `data` under the version rule and answers the new version, or "invalid_snapshot",
// "busy", "write_failed", "stale_window". Every failure leaves the row as it was.
std::variant<std::int64_t, std::string> write_calendar(sqlite3* db, const std::string& owner, std::int64_t version,
                                                       const Json& data);

}  // namespace mirabont::store
