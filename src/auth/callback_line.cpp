#include "auth/callback_line.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace mirabont::auth {
namespace {

constexpr std::string_view kTargetPrefix = "/mirabont/callback?";
constexpr std::size_t kCodeLength = 43;

// Decodes one UTF-8 sequence at `at`; answers the code point and its length, or a length of
// 0 when the bytes there are no valid sequence.
std::pair<std::uint32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return {0, 0};
  std::uint32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

// The Unicode White_Space property.
bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// Pieces between runs of white space; bytes that are not valid UTF-8 count as non-space.
std::vector<std::string_view> split_white_space(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0, at = 0;
  while (at < line.size()) {
    auto [cp, length] = decode_at(line, at);
    if (length == 0) {
      ++at;
      continue;
    }
    if (is_white_space(cp)) {
      if (at > start) pieces.push_back(line.substr(start, at - start));
      start = at + length;
    }
    at += length;
  }
  if (at > start) pieces.push_back(line.substr(start, at - start));
  return pieces;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: a plus sign is a space, "%XX" is that byte, a "%" without two hex digits
// stays as it is (as browsers do).
std::string form_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool is_code_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The query of "http://127.0.0.1" + target as a URL parser sees it: what follows the first
// "?" up to a "#", with trailing control characters dropped as the parser trims them. The
// parser's own percent-encoding of the query is undone by the form decoding, so it is left out.
std::string_view query_of(std::string_view target) {
  while (!target.empty() && static_cast<unsigned char>(target.back()) <= 0x20) target.remove_suffix(1);
  std::string_view query = target.substr(kTargetPrefix.size());
  if (auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  return query;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto [cp, length] = decode_at(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::optional<std::string> check_callback_line(std::string_view line, std::string_view client_state) {
  auto pieces = split_white_space(line);
  if (pieces.size() < 2 || pieces[0] != "GET") return std::nullopt;
  std::string_view target = pieces[1];
  if (target.substr(0, kTargetPrefix.size()) != kTargetPrefix) return std::nullopt;

  std::optional<std::string> state, code;
  bool second_state = false;
  int codes = 0;
  std::string_view query = query_of(target);
  for (;;) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      auto eq = pair.find('=');
      std::string name = form_decode(pair.substr(0, eq));
      std::string value = eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
      if (name == "state") {
        if (state) second_state = true;
        else state = std::move(value);
      } else if (name == "code") {
        ++codes;
        code = std::move(value);
      }
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  if (!state || *state != client_state || second_state) return std::nullopt;
  if (codes != 1 || code->size() != kCodeLength) return std::nullopt;
  for (char c : *code)
    if (!is_code_character(c)) return std::nullopt;
  return code;
}

}  // namespace mirabont::auth
