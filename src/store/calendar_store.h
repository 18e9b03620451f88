#pragma once
// src/store: the calendar store: one row per owner in `calendars`, guarded by an optimistic
// version. The caller holds the database lock for every call.
//
// The payload is stored as the program writes JSON (codecs/strict_json.h). A read checks the
// stored text without building a tree and hands it on as it is when it is in that form,
// which every payload written by `save` is; other text (edited outside the program) is read
// and written anew, so the page always gets the same value with members in byte order.
// `save` gets the page's text (members in the page's order) and writes it in that form from
// the text itself, byte for byte what the library's writer would make of its value.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "codecs/json_tape.h"

namespace mirabont::store {

using Json = nlohmann::json;

// Appends the owner's document to `text` as JSON text in the stored form ("null" when the
// owner has no row) and answers the row's version (0 when there is none), or an error code
// of the bridge: "read_failed", or "invalid_storage" when the payload is not JSON or nests
// deeper than the reader's limit. On an error `text` is as it was.
std::variant<std::int64_t, std::string> read_calendar(sqlite3* db, const std::string& owner, std::string& text);

// The stored form of a document: compact, every object's members in ascending byte order.
std::string payload_text(const Json& data);
std::string payload_text(const JsonTapeValue& data);

// `plans` an object, `notes` an array, `cursor` an integer from 0 to 2^64-1, as the reader
// would take them (the last of a repeated member counts).
bool has_workspace_shape(const JsonTapeValue& data);

// Writes the document `data` (a value of an accepted text, in any form) under the version
// rule, in the stored form, and answers the new version, or "invalid_snapshot", "busy",
// "write_failed", "stale_window". Every failure leaves the row as it was.
std::variant<std::int64_t, std::string> write_calendar(sqlite3* db, const std::string& owner, std::int64_t version,
                                                       const JsonTapeValue& data);

}  // namespace mirabont::store
