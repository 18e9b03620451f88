#pragma once
// src/codecs: strict text codecs shared by the commands and the backend bridge: this JSON
// reader, standard base64 (base64_strict.h) and UUID text (uuid_text.h).
//
// A JSON reader for records that must be unambiguous: like the general reader (one value,
// nothing but whitespace around it), but an object that names a member twice, at any depth,
// or a leading byte-order mark, makes the text unreadable. The general reader would keep one
// of the two values silently.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mirabont {

std::optional<nlohmann::json> parse_json_unique_members(std::string_view text);

}  // namespace mirabont
