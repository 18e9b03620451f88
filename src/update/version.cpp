#include "update/version.h"

#include <charconv>
#include <stdexcept>

namespace mirabont::update {
namespace {

// One piece as an unsigned 64-bit decimal that must read back as the very same text, so
// signs, leading zeros and empty pieces all fail.
std::optional<std::uint64_t> canonical_number(std::string_view piece) {
  std::uint64_t value = 0;
  const char* first = piece.data();
  const char* last = first + piece.size();
  if (first != last && *first == '+') ++first;  // read, then refused by the comparison below
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  if (std::to_string(value) != piece) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint64_t> parse_release_version(std::string_view text) {
  constexpr std::uint64_t kBounds[3] = {1'000'000, 1000, 1000};
  std::uint64_t code = 0;
  std::size_t start = 0;
  for (int index = 0; index < 3; ++index) {
    if (start > text.size()) return std::nullopt;  // fewer than three pieces
    std::size_t dot = text.find('.', start);
    std::size_t end = dot == std::string_view::npos ? text.size() : dot;
    auto number = canonical_number(text.substr(start, end - start));
    if (!number || *number >= kBounds[index]) return std::nullopt;
    code = code * 1000 + *number;
    // Past the end when there is no further dot, so a missing piece is caught above.
    start = dot == std::string_view::npos ? text.size() + 1 : dot + 1;
  }
  if (start <= text.size()) return std::nullopt;  // a fourth piece, even an empty one
  return code;
}

BuildInfo build_info() {
  auto code = parse_release_version(kAppVersion);
  if (!code) throw std::logic_error("numeric release version");
  return {std::string(kAppVersion), *code, "macos"};
}

std::string write_build_info(const BuildInfo& info) {
  return "{\"version\":" + nlohmann::json(info.version).dump() + ",\"versionCode\":" + std::to_string(info.version_code) +
         ",\"os\":" + nlohmann::json(info.os).dump() + "}";
}

nlohmann::json build_info_json(const BuildInfo& info) {
  return {{"version", info.version}, {"versionCode", info.version_code}, {"os", info.os}};
}

}  // namespace mirabont::update
