#pragma once
// Byte tests shared by the two hand-written JSON scans (written_form.cpp, json_tape.cpp):
// eight bytes at a time through plain string runs, and the UTF-8 rule of RFC 3629.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mirabont::json_bytes {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Whether any of eight bytes ends a plain run in a string: a quote, a backslash, a control
// character or a byte of a multi-byte character.
inline bool has_special_byte(std::uint64_t word) {
  auto zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  return (word & kHighs) || below_space || zero_byte(word ^ (kOnes * '"')) || zero_byte(word ^ (kOnes * '\\'));
}

inline bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence that starts at `at` (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
inline std::size_t utf8_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) -> unsigned char { return at + k < text.size() ? text[at + k] : 0; };
  unsigned char lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return is_continuation(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return byte(1) >= low && byte(1) <= high && is_continuation(byte(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return byte(1) >= low && byte(1) <= high && is_continuation(byte(2)) && is_continuation(byte(3)) ? 4 : 0;
  }
  return 0;
}

// Moves `at` past the plain bytes of a string (eight at a time where it can): bytes from the
// space up other than the quote and the backslash, and well-formed UTF-8 sequences. Answers
// the byte that stopped it, '"' or '\\', or 0 for the end of the text, a control character or
// ill-formed UTF-8.
inline char skip_plain_bytes(std::string_view text, std::size_t& at) {
  for (;;) {
    while (at + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, 8);
      if (has_special_byte(word)) break;
      at += 8;
    }
    if (at >= text.size()) return 0;
    auto c = static_cast<unsigned char>(text[at]);
    if (c == '"' || c == '\\') return static_cast<char>(c);
    if (c < 0x20) return 0;
    if (c >= 0x80) {
      std::size_t length = utf8_length(text, at);
      if (length == 0) return 0;
      at += length;
    } else {
      ++at;
    }
  }
}

}  // namespace mirabont::json_bytes
