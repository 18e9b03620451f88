// The session reader never crashes, and whatever it accepts writes out and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto session = mirabont::read_session_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!session) return 0;
  auto again = mirabont::read_session_json(mirabont::write_session_json(*session));
  if (!again || !(*again == *session)) std::abort();
  return 0;
}
