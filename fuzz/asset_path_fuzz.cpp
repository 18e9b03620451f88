// Any request path maps to a key with exactly one leading "/", and serving never fails while
// index.html exists.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/asset_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto context = mirabont::config::build_context();
  std::string_view path(reinterpret_cast<const char*>(data), size);
  std::string key = mirabont::config::request_key(path);
  if (key.empty() || key[0] != '/' || (key.size() > 1 && key[1] == '/')) std::abort();
  if (!mirabont::config::serve_asset(context, path, "nonce")) std::abort();
  return 0;
}
