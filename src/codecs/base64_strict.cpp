/*
 * Turns base64 text into bytes in one pass, answering nullopt at the first departure from the
 * strict form. Length and padding are settled first, then full groups of four go through the
 * lookup table, and a padded last group is finished after the loop. Empty text gives an empty
 * string, not nullopt.
 */
#include "codecs/base64_strict.h"

#include <array>
#include <cstdint>

namespace mirabont {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

// '=' stays kInvalid here, so one that is not trailing padding fails in the loop.
constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  return table;
}();

}  // namespace

std::optional<std::string> decode_base64_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  const std::size_t body = text.size() - padding;  // characters that must be of the alphabet
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < body; ++i) {
    std::uint8_t v = kValues[static_cast<unsigned char>(text[i])];
    if (v == kInvalid) return std::nullopt;
    bits = (bits << 6) | v;
    if (i % 4 == 3) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
    }
  }
  // The last group: two characters carry one byte (4 leftover bits), three carry two (2 bits).
  if (padding == 2) {
    // "Zg==" leaves 0x660 in bits, whose low four are zero, and gives 'f'; "Zh==" leaves 0x661 and
    // is refused.
    if (bits & 0x0F) return std::nullopt;
    out.push_back(static_cast<char>(bits >> 4));
  } else if (padding == 1) {
    if (bits & 0x03) return std::nullopt;
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

}  // namespace mirabont
