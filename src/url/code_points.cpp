/*
 * Converts text between UTF-8 bytes and code points. Decoding has no failure result: malformed
 * input turns into replacement characters, and a partly read sequence is carried from byte to byte
 * in a few local variables. Encoding appends one code point at a time.
 */
#include "url/code_points.h"

namespace mirabont {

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
        // The narrowed range holds for the second byte only. After E0 a lower byte would be an
        // overlong form, and after ED a higher one would be a surrogate.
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
      // E2 82 41 gives U+FFFD and then "A". A sequence is open here, so i is at least 1 and cannot
      // wrap.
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
  // Input that ends inside a sequence, such as E2 82, yields one U+FFFD for the whole remainder.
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

std::string utf8_encode(std::u32string_view points) {
  std::string out;
  for (char32_t c : points) utf8_append(out, c);
  return out;
}

}  // namespace mirabont
