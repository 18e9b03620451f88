#pragma once
// Strict decoding of standard base64 (RFC 4648 section 4): the alphabet A-Z a-z 0-9 + /,
// "=" padding exactly where the length needs it, zero leftover bits, and nothing else — no
// line breaks, no whitespace. Library decoders tolerate some of these, so this one is ours.
#include <optional>
#include <string>
#include <string_view>

namespace mirabont {

// The decoded bytes, or nullopt when the text is not strict standard base64.
std::optional<std::string> decode_base64_strict(std::string_view text);

}  // namespace mirabont
