#pragma once
// Per-attempt secrets of the browser sign-in: the 43-character tokens (verifier, client
// state) and the S256 proof-key challenge made from a verifier.
#include <string>
#include <string_view>

namespace mirabont::auth {

// Two random version-4 UUIDs (32 bytes) in base64url without padding: 43 characters.
std::string random_token();

// base64url without padding of SHA-256 over the verifier's bytes: 43 characters.
std::string s256_challenge(std::string_view verifier);

std::string base64url_unpadded(const unsigned char* data, std::size_t size);

}  // namespace mirabont::auth
