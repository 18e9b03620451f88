#pragma once
// Signing material for the update tests: a fresh Ed25519 key pair per use (nothing is kept),
// base64url and SHA-256 written independently of the program's own readers, and builders
// for release payloads and envelopes.
#include <cstdint>
#include <string>
#include <string_view>

namespace mirabont::testing {

std::string base64url(std::string_view bytes);  // no padding
std::string sha256_hex(std::string_view bytes);  // lowercase

class SigningKey {
 public:
  SigningKey();  // a fresh key pair
  const std::string& public_key() const { return public_; }  // 32 raw bytes
  std::string public_text() const { return base64url(public_); }
  std::string sign(std::string_view message) const;  // 64 raw bytes

 private:
  std::string public_, secret_;
};

// {"schema":1,"version":V,"versionCode":C,"artifacts":{"universal.dmg":{"size":S,"sha256":H}}}
std::string release_payload(const std::string& version, std::uint64_t code, std::uint64_t size, const std::string& sha256);
// The payload of an image: its size and digest.
std::string release_payload_for(const std::string& version, std::uint64_t code, std::string_view image);
// {"payload":base64url(payload),"signature":base64url(sign(payload))}
std::string envelope(const SigningKey& key, std::string_view payload);

}  // namespace mirabont::testing
