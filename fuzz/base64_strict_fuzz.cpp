// The strict base64 decoder never crashes, and whatever it accepts re-encodes to exactly the
// text it was given: strictness means one text per byte string.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codecs/base64_strict.h"

namespace {

std::string encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = mirabont::decode_base64_strict(text);
  if (decoded && encode(*decoded) != text) std::abort();
  // And every byte string's encoding decodes back to it.
  auto back = mirabont::decode_base64_strict(encode(text));
  if (!back || *back != text) std::abort();
  return 0;
}
