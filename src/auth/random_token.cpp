/*
 * Makes the sign-in's random tokens and hashed challenge with libsodium, each public function
 * initialising the library before using it.
 */
#include "auth/random_token.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace mirabont::auth {
namespace {

// The static runs sodium_init once, even with concurrent first calls; a result of 1 means already
// initialised and counts as ready.
void ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("the random source cannot be initialised");
}

void random_uuid_v4(unsigned char* out) {
  randombytes_buf(out, 16);
  // Sets the version and variant bits: 0xAB becomes 0x4B here and 0xFF becomes 0xBF below, leaving
  // 122 random bits.
  out[6] = static_cast<unsigned char>((out[6] & 0x0f) | 0x40);
  out[8] = static_cast<unsigned char>((out[8] & 0x3f) | 0x80);
}

}  // namespace

std::string base64url_unpadded(const unsigned char* data, std::size_t size) {
  ensure_sodium();
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The length counts the terminating NUL: 32 bytes give 44 here and 43 after the resize.
  std::string out(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string random_token() {
  ensure_sodium();
  std::array<unsigned char, 32> bytes{};
  random_uuid_v4(bytes.data());
  random_uuid_v4(bytes.data() + 16);
  return base64url_unpadded(bytes.data(), bytes.size());
}

std::string s256_challenge(std::string_view verifier) {
  ensure_sodium();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
  return base64url_unpadded(digest.data(), digest.size());
}

}  // namespace mirabont::auth
