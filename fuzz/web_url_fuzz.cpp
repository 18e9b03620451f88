// The web link parser never crashes, and what it produces is stable: a parsed URL's
// serialisation parses again to the same text (idempotence of the WHATWG serialiser), with
// the same credentials, and is printable ASCII only.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/web_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto first = mirabont::parse_web_url(input);
  if (first.status != mirabont::WebUrlStatus::parsed) return 0;
  std::string href = first.url.href();
  for (char c : href)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
  auto second = mirabont::parse_web_url(href);
  if (second.status != mirabont::WebUrlStatus::parsed || second.url.href() != href ||
      second.url.username != first.url.username || second.url.password != first.url.password)
    std::abort();
  return 0;
}
