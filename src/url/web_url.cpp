/*
 * Parses a web link from left to right over decoded code points and writes it back as text.
 * parse_web_url() cleans the input, finds the end of each part and hands the host to parse_host(),
 * which picks between IPv6, IPv4 and a domain. Each stage leaves its index on the delimiter that
 * the next one tests, so their order matters. The parts are stored already encoded, and href()
 * only joins them. An early return leaves the status at failure or other_scheme with an untouched
 * url, since the local WebUrl is moved into the result at the very end.
 */
#include "url/web_url.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "url/code_points.h"
#include "url/domain_to_ascii.h"

namespace mirabont {
namespace {

// Lies above U+10FFFF, the last code point, so the end of input cannot be confused with a
// character.
constexpr char32_t kEof = 0xFFFFFFFF;

// The percent-encode sets, each a superset of the one before it.
enum class EncodeSet { fragment, query, special_query, path, userinfo };

// The fragment set is answered first, since it takes "`" but leaves "#" alone; the other sets
// build on the query characters by falling through. "%" is in none of them, so escapes already in
// the input stay as written.
bool in_set(char32_t c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;  // the C0 control percent-encode set
  auto any = [c](std::u32string_view chars) { return chars.find(c) != std::u32string_view::npos; };
  if (set == EncodeSet::fragment) return any(U" \"<>`");
  if (any(U" \"#<>")) return true;  // the query set
  if (set == EncodeSet::query) return false;
  if (set == EncodeSet::special_query) return c == '\'';
  if (any(U"?`{}")) return true;  // the path set
  if (set == EncodeSet::path) return false;
  return any(U"/:;=@[\\]^|");
}

void percent_encode_append(std::string& out, char32_t c, EncodeSet set) {
  // Only 0x20 to 0x7E can get past in_set(), so the cast to char loses nothing. Anything else is
  // escaped byte by byte as UTF-8: "é" becomes "%C3%A9".
  if (!in_set(c, set)) return out.push_back(static_cast<char>(c));
  std::string bytes;
  utf8_append(bytes, c);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : bytes) {
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
}

std::string percent_decode(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A "%" without two hex digits after it stays as text. Output is not scanned again, so "%2541"
    // gives "%41".
    if (in[i] == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// ---- hosts ----

// An IPv4 number part: decimal, "0x" hexadecimal or "0" octal. Values saturate far above
// 2^32, which fails every later range check the same way.
std::optional<std::uint64_t> ipv4_number(std::string_view in) {
  if (in.empty()) return std::nullopt;
  int radix = 10;
  // The length test keeps a lone "0" decimal. "0x" with nothing after it is left empty here and
  // counts as 0, while "08" turns octal and fails on the 8.
  if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) in.remove_prefix(2), radix = 16;
  else if (in.size() >= 2 && in[0] == '0') in.remove_prefix(1), radix = 8;
  std::uint64_t value = 0;
  for (char ch : in) {
    int d;
    if (radix == 16 && is_hex(static_cast<unsigned char>(ch))) d = hex_value(static_cast<unsigned char>(ch));
    else if (is_digit(static_cast<unsigned char>(ch)) && ch - '0' < radix) d = ch - '0';
    else return std::nullopt;
    value = std::min<std::uint64_t>(value * radix + d, std::uint64_t(1) << 40);
  }
  return value;
}

// Gives at least one part, even for empty input, so callers may use back() at once. "a." gives "a"
// and an empty part.
std::vector<std::string_view> split_dots(std::string_view in) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = in.find('.', start);
    parts.push_back(in.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool ends_in_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view in) {
  auto parts = split_dots(in);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last number fills all the bytes the others leave. "127.1" has two numbers, so the last may
  // be up to 2^24 - 1, and the address is 127.0.0.1. The limit of four parts above keeps this
  // shift at 8 bits or more.
  if (numbers.back() >= (std::uint64_t(1) << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<std::string> parse_ipv6(const Points& in) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  auto at = [&](std::size_t i) { return i < in.size() ? in[i] : kEof; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    // The skipped piece is counted at once, so "::" stands for at least one zero piece; compress
    // is the index of the first piece after it.
    compress = ++piece;
  }
  while (at(p) != kEof) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && is_hex(at(p))) value = value * 16 + hex_value(at(p)), ++p, ++length;
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal; go back and read them again as decimal. An embedded
      // IPv4 address takes two pieces, hence the limit of 6 below.
      p -= length;
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (at(p) != kEof) {
        int part = -1;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4) ++p;
          else return std::nullopt;
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          int n = int(at(p) - '0');
          // A part that starts with 0 may have no further digit, so "0" passes and "01" fails.
          if (part == -1) part = n;
          else if (part == 0) return std::nullopt;
          else part = part * 10 + n;
          if (part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + part);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == kEof) return std::nullopt;
    } else if (at(p) != kEof) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress != -1) {
    // Move the pieces read after "::" to the end, last one first. "1::2" is read as 1, 0, 2 with
    // compress at 2 and piece at 3, so one swap takes the 2 from index 2 to index 7 and leaves
    // zeros between.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece, --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }

  // Serialise, compressing the first longest run of two or more zero pieces.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      // The piece before the run has already written its own ":", so one more completes "::"; at
      // the start there is none, and both are written.
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    std::string hex;
    // The hex.empty() test lets a zero piece print as "0" rather than as nothing.
    for (unsigned v = address[i]; v || hex.empty(); v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
    out += hex;
    if (i != 7) out += ':';
  }
  return out + "]";
}

// The host parser for special schemes: IPv6 in brackets, else a percent-decoded domain that
// domain to ASCII converts and that is then either an IPv4 address or a domain.
std::optional<std::string> parse_host(const Points& in) {
  if (!in.empty() && in.front() == '[') {
    if (in.back() != ']' || in.size() < 2) return std::nullopt;
    return parse_ipv6(in.substr(1, in.size() - 2));
  }
  // Escapes are undone as bytes before the UTF-8 is read, so "%C3%BC" arrives at domain_to_ascii()
  // as one "ü".
  Points domain = utf8_decode(percent_decode(utf8_encode(in)));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  auto forbidden = [](char c) { return is_forbidden_domain_code_point(static_cast<unsigned char>(c)); };
  // Tested on the converted text, so characters that came from an escape are caught too, as is a
  // "%" that percent_decode() left in place.
  if (std::any_of(ascii->begin(), ascii->end(), forbidden)) return std::nullopt;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

bool is_single_dot(const std::string& s) { return s == "." || s == "%2e" || s == "%2E"; }
bool is_double_dot(const std::string& s) {
  if (s.size() < 2 || s.size() > 6) return false;
  std::string lower = s;
  for (char& ch : lower) ch = static_cast<char>(ascii_lower(static_cast<unsigned char>(ch)));
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

}  // namespace

std::string WebUrl::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  for (const auto& segment : path) out += "/" + segment;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

WebUrlResult parse_web_url(std::string_view raw) {
  WebUrlResult result;
  Points decoded = utf8_decode(raw);
  std::size_t begin = 0, end = decoded.size();
  while (begin < end && decoded[begin] <= 0x20) ++begin;
  while (end > begin && decoded[end - 1] <= 0x20) --end;
  // Tabs and line breaks go wherever they stand, even inside the scheme, before any delimiter is
  // looked for.
  Points in;
  for (std::size_t i = begin; i < end; ++i)
    if (decoded[i] != '\t' && decoded[i] != '\n' && decoded[i] != '\r') in.push_back(decoded[i]);

  // Scheme: an ASCII letter, then letters, digits, "+", "-" or "."; then ":". Anything else
  // is a relative reference, which fails without a base.
  std::size_t p = 0;
  if (in.empty() || !is_alpha(in[0])) return result;
  std::string scheme;
  for (; p < in.size() && in[p] != ':'; ++p) {
    char32_t c = in[p];
    if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) return result;
    scheme.push_back(static_cast<char>(ascii_lower(c)));
  }
  if (p == in.size()) return result;
  if (scheme != "http" && scheme != "https") {
    result.status = WebUrlStatus::other_scheme;
    return result;
  }
  ++p;
  WebUrl url;
  url.scheme = scheme;
  // Backslashes count as slashes, and any number of them may follow the scheme, even none:
  // "http:a" has the host "a".
  auto is_slash = [](char32_t c) { return c == '/' || c == '\\'; };
  while (p < in.size() && is_slash(in[p])) ++p;

  // Authority: up to the first "/", "\", "?" or "#"; credentials end at its last "@".
  std::size_t auth_end = p;
  while (auth_end < in.size() && !is_slash(in[auth_end]) && in[auth_end] != '?' && in[auth_end] != '#') ++auth_end;
  std::size_t host_begin = p;
  for (std::size_t i = p; i < auth_end; ++i)
    if (in[i] == '@') host_begin = i + 1;
  if (host_begin != p) {
    bool in_password = false;
    for (std::size_t i = p; i + 1 < host_begin; ++i) {
      char32_t c = in[i];
      // Only the first ":" divides name from password; later ones are escaped, so "u:a:b@" gives
      // the password "a%3Ab". With "a@b@host" the name is "a%40b", as the loop stops short of the
      // last "@".
      std::string& into = in_password ? url.password : url.username;
      if (c == ':' && !in_password) in_password = true;
      else if (c == '@') into += "%40";
      else percent_encode_append(into, c, EncodeSet::userinfo);
    }
    if (host_begin == auth_end) return result;
  }

  // Host, then an optional port after the first ":" outside brackets.
  std::size_t host_end = host_begin;
  bool brackets = false;
  for (; host_end < auth_end; ++host_end) {
    char32_t c = in[host_end];
    if (c == ':' && !brackets) break;
    if (c == '[') brackets = true;
    if (c == ']') brackets = false;
  }
  if (host_end == host_begin) return result;
  auto host = parse_host(in.substr(host_begin, host_end - host_begin));
  if (!host) return result;
  url.host = *host;
  if (host_end < auth_end) {
    std::uint32_t port = 0;
    for (std::size_t i = host_end + 1; i < auth_end; ++i) {
      if (!is_digit(in[i])) return result;
      // The cap keeps a long run of digits from wrapping round into the valid range.
      port = std::min<std::uint32_t>(port * 10 + (in[i] - '0'), 1u << 20);
    }
    if (port > 65535) return result;
    bool default_port = (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
    if (host_end + 1 < auth_end && !default_port) url.port = static_cast<std::uint16_t>(port);
  }

  // Path: segments split on "/" and "\", with "." and ".." (also percent-encoded) resolved.
  p = auth_end;
  if (p < in.size() && is_slash(in[p])) ++p;
  std::string segment;
  for (;; ++p) {
    char32_t c = p < in.size() ? in[p] : kEof;
    if (c == kEof || is_slash(c) || c == '?' || c == '#') {
      bool last = !is_slash(c);
      if (is_double_dot(segment)) {
        if (!url.path.empty()) url.path.pop_back();
        if (last) url.path.emplace_back();
      } else if (is_single_dot(segment)) {
        if (last) url.path.emplace_back();
      } else {
        url.path.push_back(segment);
      }
      segment.clear();
      if (last) break;
      continue;
    }
    percent_encode_append(segment, c, EncodeSet::path);
  }
  if (p < in.size() && in[p] == '?') {
    url.query.emplace();
    for (++p; p < in.size() && in[p] != '#'; ++p) percent_encode_append(*url.query, in[p], EncodeSet::special_query);
  }
  if (p < in.size() && in[p] == '#') {
    url.fragment.emplace();
    for (++p; p < in.size(); ++p) percent_encode_append(*url.fragment, in[p], EncodeSet::fragment);
  }
  result.status = WebUrlStatus::parsed;
  result.url = std::move(url);
  return result;
}

}  // namespace mirabont
