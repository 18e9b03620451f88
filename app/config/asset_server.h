#pragma once
// How a request for the page's origin is answered from the asset set: path to key with the
// fallbacks that end at index.html, the MIME type, and the policy header of HTML pages.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/context.h"

namespace mirabont::config {

struct ServedAsset {
  std::string key;
  std::vector<std::uint8_t> body;
  std::string mime;
  std::string csp;  // set on HTML responses only
};

// The key a request path names before fallbacks: one trailing "/" dropped, percent-decoded,
// empty meaning "index.html", exactly one "/" in front.
std::string request_key(std::string_view path);

// Answers a request path; nullopt only when even "/index.html" is missing.
std::optional<ServedAsset> serve_asset(const AppContext& ctx, std::string_view path, std::string_view nonce);

// The policy with the script hashes and the nonce added to script-src.
std::string policy_for_page(std::string_view policy, const std::vector<std::string>& script_hashes,
                            std::string_view nonce);

std::string mime_type_for(std::string_view key, std::span<const std::uint8_t> content);

// A fresh nonce for one response: 16 random bytes, base64.
std::string fresh_nonce();

}  // namespace mirabont::config
