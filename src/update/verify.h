#pragma once
// The checks that every download must pass before the update trusts it: the manifest's
// size, form and Ed25519 signature, then the release it carries; and the installer image's
// exact length and SHA-256. Pure functions with no state; any thread may call them. A failure
// carries no reason: the caller answers invalid_update.
#include <cstdint>
#include <optional>
#include <string_view>

#include "update/manifest.h"

namespace mirabont::update {

inline constexpr std::size_t kMaxManifestBytes = 65536;
inline constexpr std::uint64_t kMaxImageBytes = 134217728;  // 128 MiB
inline constexpr std::string_view kImageArtifact = "universal.dmg";

// The release of a manifest whose signature under `public_key` (32 bytes) holds and whose
// release is well-formed; nothing otherwise. The release bytes are read only after the
// signature over them has been accepted.
std::optional<Release> verify_envelope(std::string_view manifest, std::string_view public_key);

// True when the bytes are exactly `artifact.size` long and their SHA-256, written in lowercase
// hexadecimal, equals `artifact.sha256`.
bool verify_artifact(const Artifact& artifact, std::string_view bytes);

}  // namespace mirabont::update
