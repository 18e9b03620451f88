// Ed25519 comes from libsodium: its one-shot verifier also refuses small-order keys and
// non-canonical signatures. SHA-256 comes from OpenSSL, linked anyway for HTTPS, whose code
// uses the processor's SHA instructions where there are any (libsodium's is portable C, five
// times slower here on a 128 MiB image).
#include "update/verify.h"

#include <openssl/evp.h>
#include <sodium.h>

#include "update/base64url.h"
#include "update/version.h"

namespace mirabont::update {
namespace {

bool sodium_ready() {
  // The static runs sodium_init once, even when threads arrive together. It returns 1 if the
  // library was already initialised, so only a negative result means failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<Release> verify_envelope(std::string_view manifest, std::string_view public_key) {
  if (manifest.size() > kMaxManifestBytes) return std::nullopt;
  auto envelope = read_envelope(manifest);
  if (!envelope) return std::nullopt;
  // The signature covers the decoded bytes, not their base64url text, so both fields are decoded
  // before anything is verified.
  auto payload = decode_base64url(envelope->payload);
  if (!payload) return std::nullopt;
  auto signature = decode_base64url(envelope->signature);
  if (!signature) return std::nullopt;
  // The verifier takes bare pointers and assumes 32 key bytes and 64 signature bytes; without
  // these length checks a short input would be read past its end.
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES || signature->size() != crypto_sign_BYTES || !sodium_ready())
    return std::nullopt;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(payload->data()), payload->size(),
                                  reinterpret_cast<const unsigned char*>(public_key.data())) != 0)
    return std::nullopt;

  auto release = read_release(*payload);
  if (!release || release->schema != 1) return std::nullopt;
  // The text and the number must name the same release: "0.1.6" gives (0 * 1000 + 1) * 1000 + 6 =
  // 1006, so any other versionCode is refused.
  auto code = parse_release_version(release->version);
  if (!code || *code != release->version_code) return std::nullopt;
  auto image = release->artifacts.find(std::string(kImageArtifact));
  if (image == release->artifacts.end()) return std::nullopt;
  if (image->second.size < 1 || image->second.size > kMaxImageBytes) return std::nullopt;
  const std::string& digest = image->second.sha256;
  if (digest.size() != 64) return std::nullopt;
  for (char c : digest)
    if (!is_hex_digit(c)) return std::nullopt;
  return release;
}

bool verify_artifact(const Artifact& artifact, std::string_view bytes) {
  // Comparing lengths first spares hashing an image that cannot match.
  if (bytes.size() != artifact.size) return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
    return false;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  // Taking each char as unsigned keeps the shift in 0 to 15; a negative value would index outside
  // kHex. The byte 0xA7 becomes "a7", high half first.
  for (unsigned char byte : std::string_view(reinterpret_cast<const char*>(digest), length)) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0xf]);
  }
  return text == artifact.sha256;
}

}  // namespace mirabont::update
