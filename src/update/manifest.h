#pragma once
// The signed update manifest's records and their strict readers. An `Envelope` wraps the
// base64url bytes of a `Release` and their Ed25519 signature; the `Release` lists `Artifact`s
// by name. The readers accept exactly one JSON value (an object, or an array of the record's
// values in table order), refuse unknown, missing and repeated keys at every level, take only
// unsigned integers without fraction or exponent, and let a repeated artifact name replace
// the earlier one. Any failure is just "no record": callers report it as invalid_update.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mirabont::update {

struct Envelope {
  std::string payload;    // base64url text of the release bytes
  std::string signature;  // base64url text of the 64-byte signature
};

struct Artifact {
  std::uint64_t size = 0;
  std::string sha256;
};

struct Release {
  std::uint8_t schema = 0;
  std::string version;
  std::uint64_t version_code = 0;
  std::map<std::string, Artifact> artifacts;
};

std::optional<Envelope> read_envelope(std::string_view bytes);
std::optional<Release> read_release(std::string_view bytes);

}  // namespace mirabont::update
