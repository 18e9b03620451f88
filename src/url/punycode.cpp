/*
 * Converts a label between code points and Punycode, in both directions by the same bookkeeping: a
 * rising code point n, a bias that adapt() resets after each non-ASCII code point, and deltas
 * written as base-36 digits whose cut-offs come from threshold(). Encoder and decoder have to step
 * these values alike, or a text written by one would not read back in the other.
 */
#include "url/punycode.h"

#include <cstdint>

namespace mirabont {
namespace {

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

}  // namespace

std::optional<std::string> punycode_encode(std::u32string_view in) {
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
    // Raising n by one costs a full round over the handled code points plus one. In "bücher" five
    // letters are basic, so this gives 124 * 6 = 744; the "b" before "ü" makes it 745, which is
    // written as "kva".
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

std::optional<Points> punycode_decode(std::string_view in) {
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
      // Checked at each digit: with i and w at most 2^44, the next d * w is at most 35 times that
      // and cannot wrap.
      if (i > kLimit) return std::nullopt;
      std::uint64_t t = threshold(k, bias);
      if (d < t) break;
      w *= kBase - t;
      if (w > kLimit) return std::nullopt;
    }
    bias = adapt(i - old, out.size() + 1, old == 0);
    // i holds both the rise in n and the place: for "bcher-kva", 745 / 6 gives 124, so n becomes
    // 0xFC ("ü"), and the remainder 1 is its index.
    n += i / (out.size() + 1);
    i %= out.size() + 1;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
    ++i;
  }
  return out;
}

}  // namespace mirabont
