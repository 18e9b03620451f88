/*
 * Makes the signed manifests that the update tests serve or verify, using libsodium directly. A
 * release is first written as JSON text; that text is signed as raw bytes, and only then are text
 * and signature each encoded and joined in an envelope.
 */
#include "update_test_support.h"

#include <sodium.h>

#include <stdexcept>

namespace mirabont::testing {

std::string base64url(std::string_view bytes) {
  // The encoded length counts a closing NUL, so the string is cut back to its text below.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Two digits for each of the 32 bytes and a NUL make 65 characters; pop_back leaves 64.
  std::string hex(2 * sizeof digest + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
  hex.pop_back();
  return hex;
}

SigningKey::SigningKey() : public_(crypto_sign_PUBLICKEYBYTES, '\0'), secret_(crypto_sign_SECRETKEYBYTES, '\0') {
  // Must come before the key pair is made. sodium_init returns 1 when it has already run, so only
  // a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_.data()), reinterpret_cast<unsigned char*>(secret_.data()));
}

std::string SigningKey::sign(std::string_view message) const {
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(secret_.data()));
  return signature;
}

std::string release_payload(const std::string& version, std::uint64_t code, std::uint64_t size, const std::string& sha256) {
  return "{\"schema\":1,\"version\":\"" + version + "\",\"versionCode\":" + std::to_string(code) +
         ",\"artifacts\":{\"universal.dmg\":{\"size\":" + std::to_string(size) + ",\"sha256\":\"" + sha256 + "\"}}}";
}

std::string release_payload_for(const std::string& version, std::uint64_t code, std::string_view image) {
  return release_payload(version, code, image.size(), sha256_hex(image));
}

std::string envelope(const SigningKey& key, std::string_view payload) {
  return "{\"payload\":\"" + base64url(payload) + "\",\"signature\":\"" + base64url(key.sign(payload)) + "\"}";
}

}  // namespace mirabont::testing
