#pragma once
// Reading UUIDs in their usual textual forms and writing them in the one form the backend
// gets: lowercase, hyphenated 8-4-4-4-12.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirabont {

using UuidBytes = std::array<std::uint8_t, 16>;

// Accepts 32 hex digits in either case, alone or in the 8-4-4-4-12 grouping; the grouped
// form may also stand in braces or behind "urn:uuid:". Anything else is nullopt.
std::optional<UuidBytes> parse_uuid(std::string_view text);
std::string format_uuid(const UuidBytes& bytes);

// parse_uuid then format_uuid; nullopt when the text is not a UUID.
std::optional<std::string> canonical_uuid(std::string_view text);

}  // namespace mirabont
