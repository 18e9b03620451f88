#pragma once
// Fetching and verifying the update host's signed manifest, and the requests' fixed limits.
// Nothing is remembered between checks: every check and every install asks again.
#include <chrono>
#include <string>
#include <variant>

#include "main/settings.h"
#include "platform/http_client.h"
#include "update/manifest.h"
#include "update/update_error.h"

namespace mirabont::update {

inline constexpr std::chrono::milliseconds kManifestTimeLimit{12'000};
inline constexpr std::chrono::milliseconds kImageTimeLimit{180'000};

// base + "/latest.json?check=" + a fresh UUID, so no cache on the way can answer with an
// earlier manifest.
std::string manifest_url(const std::string& base_url);
// base + "/" + version + "/" + image_file_name(version)
std::string image_url(const std::string& base_url, const std::string& version);
// "Mirabont-" + version + "-universal.dmg"
std::string image_file_name(const std::string& version);

// The verified release of the manifest now on the host, checked against the settings' key.
// A key text that does not decode to a key means no release is ever trusted.
std::variant<Release, UpdateError> check_release(const platform::HttpClient& client, const Settings& settings);

}  // namespace mirabont::update
