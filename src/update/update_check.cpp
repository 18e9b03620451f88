/*
 * Combines a bounded download, key decoding and envelope verification into one result: a release
 * or an error code. An error from the fetch is passed on unchanged, while an undecodable key and a
 * refused manifest both end as invalid_update. The URL builders only join text.
 */
#include "update/update_check.h"

#include "update/base64url.h"
#include "update/fetch.h"
#include "platform/random_uuid.h"
#include "update/verify.h"

namespace mirabont::update {

std::string manifest_url(const std::string& base_url) { return base_url + "/latest.json?check=" + platform::random_uuid_v4(); }

std::string image_file_name(const std::string& version) { return "Mirabont-" + version + "-" + std::string(kImageArtifact); }

std::string image_url(const std::string& base_url, const std::string& version) {
  return base_url + "/" + version + "/" + image_file_name(version);
}

std::variant<Release, UpdateError> check_release(const platform::HttpClient& client, const Settings& settings) {
  auto fetched = fetch_bounded(client, manifest_url(settings.update_base_url), kMaxManifestBytes, kManifestTimeLimit);
  if (auto* error = std::get_if<UpdateError>(&fetched)) return *error;
  // Decoded after the fetch, so a failed download is reported as such even when the key text is
  // bad.
  auto key = decode_base64url(settings.update_public_key);
  if (!key) return UpdateError::invalid_update;
  auto release = verify_envelope(std::get<std::string>(fetched), *key);
  if (!release) return UpdateError::invalid_update;
  return std::move(*release);
}

}  // namespace mirabont::update
