#pragma once
// Strict base64url (URL-safe alphabet, no padding) for the update manifest and the
// update-signing key. Strict on purpose: one text has exactly one accepted form, so padding,
// whitespace, the standard alphabet, a lone final character and stray low bits are refused.
#include <optional>
#include <string>
#include <string_view>

namespace mirabont::update {

// The decoded bytes, or nothing when the text breaks any of the rules above.
std::optional<std::string> decode_base64url(std::string_view text);

}  // namespace mirabont::update
