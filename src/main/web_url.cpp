#include "main/web_url.h"

#include <idn2.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace mirabont {
namespace {

using Points = std::u32string;
constexpr char32_t kEof = 0xFFFFFFFF;

// The Encoding Standard's UTF-8 decoder: each maximal invalid subpart becomes one U+FFFD.
Points utf8_decode(std::string_view bytes) {
  Points out;
  out.reserve(bytes.size());
  char32_t cp = 0;
  int needed = 0, seen = 0;
  unsigned lower = 0x80, upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (b <= 0x7F) out.push_back(b);
      else if (b >= 0xC2 && b <= 0xDF) needed = 1, cp = b & 0x1F;
      else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2, cp = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3, cp = b & 0x07;
      } else {
        out.push_back(0xFFFD);
      }
      continue;
    }
    if (b < lower || b > upper) {
      cp = 0, needed = 0, seen = 0, lower = 0x80, upper = 0xBF;
      out.push_back(0xFFFD);
      --i;  // the byte starts afresh
      continue;
    }
    lower = 0x80, upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      out.push_back(cp);
      cp = 0, needed = 0, seen = 0;
    }
  }
  if (needed) out.push_back(0xFFFD);
  return out;
}

void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_encode(const Points& points) {
  std::string out;
  for (char32_t c : points) utf8_append(out, c);
  return out;
}

bool is_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char32_t c) { return is_digit(c) ? int(c - '0') : int((c | 0x20) - 'a' + 10); }
char32_t ascii_lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The percent-encode sets, each a superset of the one before it.
enum class EncodeSet { fragment, query, special_query, path, userinfo };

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
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    std::string hex;
    for (unsigned v = address[i]; v || hex.empty(); v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
    out += hex;
    if (i != 7) out += ':';
  }
  return out + "]";
}

bool is_forbidden_domain_point(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u == 0x7F) return true;  // C0 controls and space
  return std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

// Punycode (RFC 3492), which libidn2 keeps to itself: needed to rebuild a label around the
// ASCII punctuation that libidn2 will not take.
namespace punycode {

constexpr std::uint64_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
// Far above anything a real label reaches, far below where 64-bit arithmetic overflows.
constexpr std::uint64_t kLimit = std::uint64_t(1) << 44;

std::uint64_t adapt(std::uint64_t delta, std::uint64_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint64_t k = 0;
  while (delta > ((kBase - kTmin) * kTmax) / 2) delta /= kBase - kTmin, k += kBase;
  return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

std::uint64_t threshold(std::uint64_t k, std::uint64_t bias) {
  return k <= bias ? kTmin : k >= bias + kTmax ? kTmax : k - bias;
}

char digit(std::uint64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

std::optional<std::string> encode(const Points& in) {
  std::string out;
  for (char32_t c : in)
    if (c < 0x80) out.push_back(static_cast<char>(c));
  const std::uint64_t basic = out.size();
  if (basic) out.push_back('-');
  std::uint64_t n = 0x80, delta = 0, bias = 72, handled = basic;
  while (handled < in.size()) {
    std::uint64_t m = UINT64_MAX;
    for (char32_t c : in)
      if (c >= n && c < m) m = c;
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : in) {
      if (c < n) ++delta;
      if (delta > kLimit) return std::nullopt;
      if (c != n) continue;
      std::uint64_t q = delta;
      for (std::uint64_t k = kBase;; k += kBase) {
        std::uint64_t t = threshold(k, bias);
        if (q < t) break;
        out.push_back(digit(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(digit(q));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta, ++n;
  }
  return out;
}

std::optional<Points> decode(std::string_view in) {
  Points out;
  std::size_t dash = in.rfind('-');
  std::size_t p = 0;
  if (dash != std::string_view::npos) {
    for (std::size_t i = 0; i < dash; ++i) {
      if (static_cast<unsigned char>(in[i]) >= 0x80) return std::nullopt;
      out.push_back(static_cast<unsigned char>(in[i]));
    }
    p = dash + 1;
  }
  std::uint64_t n = 0x80, i = 0, bias = 72;
  while (p < in.size()) {
    std::uint64_t old = i, w = 1;
    for (std::uint64_t k = kBase;; k += kBase) {
      if (p >= in.size()) return std::nullopt;
      char32_t c = static_cast<unsigned char>(in[p++]);
      std::uint64_t d;
      if (is_digit(c)) d = c - '0' + 26;
      else if (is_alpha(c)) d = ascii_lower(c) - 'a';
      else return std::nullopt;
      i += d * w;
      if (i > kLimit) return std::nullopt;
      std::uint64_t t = threshold(k, bias);
      if (d < t) break;
      w *= kBase - t;
      if (w > kLimit) return std::nullopt;
    }
    bias = adapt(i - old, out.size() + 1, old == 0);
    n += i / (out.size() + 1);
    i %= out.size() + 1;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
    ++i;
  }
  return out;
}

}  // namespace punycode

// ß, final sigma, ZWNJ and ZWJ: the characters that UTS 46's two modes treat differently.
bool has_deviation_character(std::string_view label) {
  for (std::string_view d : {"\xc3\x9f", "\xcf\x82", "\xe2\x80\x8c", "\xe2\x80\x8d"})
    if (label.find(d) != std::string_view::npos) return true;
  return false;
}

// Text of the right-to-left scripts' blocks, which the bidi rule concerns.
bool has_right_to_left(std::string_view label) {
  for (char32_t c : utf8_decode(label))
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
      return true;
  return false;
}

// Whether libidn2's non-transitional refusal of a label may be retried without IDNA2008's
// extra rules: not when the modes map the label differently (a deviation character), and not
// for right-to-left text, whose bidi rule only the non-transitional lookup applies.
bool may_relax(std::string_view label) { return !has_deviation_character(label) && !has_right_to_left(label); }

// One label through libidn2, as its ASCII form; nullopt when libidn2 refuses it.
std::optional<std::string> idn2_label(const std::string& label, bool transitional_allowed) {
  char* converted = nullptr;
  auto lookup = [&](int flags) {
    return idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(label.c_str()),
                          reinterpret_cast<std::uint8_t**>(&converted), flags);
  };
  int rc = lookup(IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK && transitional_allowed) rc = lookup(IDN2_TRANSITIONAL);
  if (rc != IDN2_OK) return std::nullopt;
  std::string out = converted;
  idn2_free(converted);
  return out;
}

// A label that libidn2 refuses as a whole for a rule UTS 46 does not have: ASCII (which
// UTS 46 keeps but for case) beside other text, or ß or final sigma (which the
// non-transitional mapping keeps as they are) beside a symbol. Map each run of the other
// characters through libidn2 on its own, keep those, and encode the joined label again.
std::optional<std::string> label_around_ascii(std::string_view label) {
  auto kept = [](char32_t c) { return c < 0x80 || c == 0xDF || c == 0x3C2; };
  Points points = utf8_decode(label), mapped;
  for (std::size_t i = 0; i < points.size();) {
    if (kept(points[i])) {
      mapped.push_back(ascii_lower(points[i++]));
      continue;
    }
    std::size_t j = i;
    while (j < points.size() && !kept(points[j])) ++j;
    std::string run = utf8_encode(points.substr(i, j - i));
    auto ascii = idn2_label(run, may_relax(run));
    if (!ascii) return std::nullopt;
    if (ascii->starts_with("xn--")) {
      auto decoded = punycode::decode(std::string_view(*ascii).substr(4));
      if (!decoded) return std::nullopt;
      mapped += *decoded;
    } else {
      for (char ch : *ascii) mapped.push_back(static_cast<unsigned char>(ch));
    }
    i = j;
  }
  if (std::all_of(mapped.begin(), mapped.end(), [](char32_t c) { return c < 0x80; })) return utf8_encode(mapped);
  auto encoded = punycode::encode(mapped);
  if (!encoded) return std::nullopt;
  return "xn--" + *encoded;
}

// An "xn--" label that libidn2 refuses because its Unicode form holds ASCII punctuation:
// valid when that form is not plain ASCII and converts back to the very same label.
std::optional<std::string> alabel_around_ascii(std::string_view label) {
  std::string lower;
  for (char ch : label) lower.push_back(static_cast<char>(ascii_lower(static_cast<unsigned char>(ch))));
  auto decoded = punycode::decode(std::string_view(lower).substr(4));
  if (!decoded || std::all_of(decoded->begin(), decoded->end(), [](char32_t c) { return c < 0x80; }))
    return std::nullopt;
  std::string text = utf8_encode(*decoded);
  if (has_right_to_left(text)) return std::nullopt;
  auto again = idn2_label(text, may_relax(text));
  if (!again) again = label_around_ascii(text);
  if (!again || *again != lower) return std::nullopt;
  return lower;
}

// UTS 46 ToASCII, non-transitional, CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off.
// On plain ASCII without "xn--" labels that is lower-casing; other labels go to libidn2.
std::optional<std::string> domain_to_ascii(const Points& domain) {
  // The UTS 46 mappings onto ASCII that decide how a domain splits and whether it stays
  // plain: the other full stops, the fullwidth forms of ASCII and the ideographic space.
  // libidn2 would apply them too, but it also refuses ASCII punctuation that UTS 46 (with
  // STD3 rules off) keeps, so these labels must not reach it.
  Points mapped;
  for (char32_t c : domain) {
    if (c == 0x3002 || c == 0xFF61) c = '.';
    else if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    else if (c == 0x3000) c = ' ';
    mapped.push_back(c);
  }
  // ASCII comes out of the mapping as it went in (but for case), so a forbidden ASCII code
  // point fails the host anyway; refusing it here also keeps NUL away from libidn2.
  for (char32_t c : mapped)
    if (c < 0x80 && is_forbidden_domain_point(static_cast<char>(c))) return std::nullopt;
  std::string text = utf8_encode(mapped);
  std::string out;
  bool first = true;
  for (auto label : split_dots(text)) {
    if (!first) out.push_back('.');
    first = false;
    bool ascii = std::all_of(label.begin(), label.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    bool alabel = label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
                  label[3] == '-';
    if (ascii && !alabel) {
      for (char ch : label) out.push_back(static_cast<char>(ascii_lower(static_cast<unsigned char>(ch))));
      continue;
    }
    // In non-transitional mode libidn2 adds IDNA2008's code point and hyphen rules, which
    // UTS 46 does not have (symbols, emoji); its transitional mode does without them. The
    // two modes map alike unless the label holds one of the four deviation characters.
    std::string owned(label);
    auto ascii_label = idn2_label(owned, may_relax(owned));
    if (!ascii_label && !alabel && !has_right_to_left(owned)) ascii_label = label_around_ascii(owned);
    if (!ascii_label && alabel) ascii_label = alabel_around_ascii(owned);
    if (!ascii_label) return std::nullopt;
    out += *ascii_label;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> parse_host(const Points& in) {
  if (!in.empty() && in.front() == '[') {
    if (in.back() != ']' || in.size() < 2) return std::nullopt;
    return parse_ipv6(in.substr(1, in.size() - 2));
  }
  Points domain = utf8_decode(percent_decode(utf8_encode(in)));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  if (std::any_of(ascii->begin(), ascii->end(), is_forbidden_domain_point)) return std::nullopt;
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
