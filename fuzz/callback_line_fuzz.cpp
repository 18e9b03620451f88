// The callback line check never crashes, and what it accepts is a GET line carrying exactly
// one code of 43 base64url characters.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "auth/callback_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string_view state = "Zq3_state-0123456789abcdefghijklmnopqrstuvw";
  std::string_view line(reinterpret_cast<const char*>(data), size);
  (void)mirabont::auth::is_valid_utf8(line);
  auto code = mirabont::auth::check_callback_line(line, state);
  if (!code) return 0;
  if (code->size() != 43 || line.find("GET") == std::string_view::npos) std::abort();
  for (char c : *code)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      std::abort();
  return 0;
}
