// The update manifest's readers and verify_envelope on arbitrary bytes. The input is read both
// as an envelope and as a release (the release reader is otherwise reached only behind a
// valid signature), then checked as a manifest under a fixed public key; nothing may crash, hang or
// leak, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/base64url.h"
#include "update/manifest.h"
#include "update/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto envelope = mirabont::update::read_envelope(bytes)) {
    mirabont::update::decode_base64url(envelope->payload);
    mirabont::update::decode_base64url(envelope->signature);
  }
  mirabont::update::read_release(bytes);
  if (auto decoded = mirabont::update::decode_base64url(bytes)) {
    // Every accepted text has exactly one form: four characters for each three bytes.
    if (decoded->size() != bytes.size() * 3 / 4) __builtin_trap();
  }
  // The public half of a throw-away key that signed the seed "signed-envelope", so mutations
  // of that seed start from past the signature check.
  static const std::string key = [] {
    const char* hex = "be2ba6fe66dc99b615c4dff66b6203c94ea8c77188fa2888bda2cf84b33f9049";
    std::string raw;
    for (int i = 0; i < 64; i += 2) raw.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return raw;
  }();
  // Whatever passes must hold what the installer relies on.
  if (auto release = mirabont::update::verify_envelope(bytes, key)) {
    auto image = release->artifacts.find("universal.dmg");
    if (release->schema != 1 || image == release->artifacts.end() || image->second.size == 0 ||
        image->second.size > mirabont::update::kMaxImageBytes || image->second.sha256.size() != 64)
      __builtin_trap();
  }
  return 0;
}
