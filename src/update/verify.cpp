// Ed25519 and SHA-256 come from libsodium: its one-shot verifier also refuses small-order
// keys and non-canonical signatures, and the library is linked anyway.
#include "update/verify.h"

#include <sodium.h>

#include "update/base64url.h"
#include "update/version.h"

namespace mirabont::update {
namespace {

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<Release> verify_envelope(std::string_view manifest, std::string_view public_key) {
  if (manifest.size() > kMaxManifestBytes) return std::nullopt;
  auto envelope = read_envelope(manifest);
  if (!envelope) return std::nullopt;
  auto payload = decode_base64url(envelope->payload);
  if (!payload) return std::nullopt;
  auto signature = decode_base64url(envelope->signature);
  if (!signature) return std::nullopt;
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES || signature->size() != crypto_sign_BYTES || !sodium_ready())
    return std::nullopt;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(payload->data()), payload->size(),
                                  reinterpret_cast<const unsigned char*>(public_key.data())) != 0)
    return std::nullopt;

  auto release = read_release(*payload);
  if (!release || release->schema != 1) return std::nullopt;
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
  if (bytes.size() != artifact.size || !sodium_ready()) return false;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * sizeof digest);
  for (unsigned char byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0xf]);
  }
  return text == artifact.sha256;
}

}  // namespace mirabont::update
