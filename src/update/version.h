#pragma once
// The release version rule (MAJOR.MINOR.PATCH, canonical decimal, bounded parts), the
// version code that orders releases, and the running build's own identity, `BuildInfo`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mirabont::update {

// The application's version; the application context carries the same text.
inline constexpr std::string_view kAppVersion = "0.1.6";

// (major * 1000 + minor) * 1000 + patch, or nothing when the text breaks the rule.
std::optional<std::uint64_t> parse_release_version(std::string_view text);

struct BuildInfo {
  std::string version;
  std::uint64_t version_code = 0;
  std::string os;
};

// The running build's identity. A compiled-in version that breaks the rule is a
// programming error and stops the program.
BuildInfo build_info();

// Compact JSON with the keys in the order version, versionCode, os.
std::string write_build_info(const BuildInfo& info);

// The same record as a bridge value (the bridge writes object members in name order).
nlohmann::json build_info_json(const BuildInfo& info);

}  // namespace mirabont::update
