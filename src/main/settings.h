#pragma once
// Settings whose values the build gives: the service endpoints, the update-signing key and
// the store pages. Release values come from CMake cache variables (see CMakeLists.txt), which
// hand the API host and the store pages to the page build as well; the defaults name reserved
// example hosts so that an unconfigured build reaches no real service.
// Test builds may replace any of them at run time (the bridge console's options).
#include <string>

namespace mirabont {

struct Settings {
  std::string backend_base_url = MIRABONT_BACKEND_URL;  // HTTPS, path "/api/mirabont"
  std::string usage_url = MIRABONT_USAGE_URL;           // HTTPS, path "/api/mirabont/usage"
  std::string api_host = MIRABONT_API_HOST;             // host of the usage endpoint and attachment links
  std::string update_base_url = MIRABONT_UPDATE_URL;    // HTTPS, path "/desktop"
  std::string update_public_key = MIRABONT_UPDATE_KEY;  // Ed25519, 43 characters of base64url
  std::string app_store_page = MIRABONT_APP_STORE_PAGE;    // https://apps.apple.com/app/id + numeric id
  std::string play_store_page = MIRABONT_PLAY_STORE_PAGE;  // Google Play's details page of the package
};

}  // namespace mirabont
