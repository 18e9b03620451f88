// `app_version`, `check_update` and `install_update`: the running build's identity, the check
// for a newer signed release, and its download, verification and hand-over to the installer.
// An install trusts no earlier check: it fetches and verifies the manifest again.
#include <memory>

#include "commands/args.h"
#include "commands/commands.h"
#include "update/fetch.h"
#include "update/installer.h"
#include "update/update_check.h"
#include "update/verify.h"
#include "update/version.h"

namespace mirabont {
namespace {

void reject(platform::BridgeCall& call, update::UpdateError error) {
  call.answer->reject(std::string(update::error_code(error)));
}

}  // namespace

void command_app_version(const CommandContext&, platform::BridgeCall& call) {
  call.answer->resolve(update::build_info_json(update::build_info()));
}

void command_check_update(const CommandContext& context, platform::BridgeCall& call) {
  AppState& state = context.records.state;
  if (state.smoke) return call.answer->resolve(nullptr);
  auto checked = update::check_release(*state.client, state.settings);
  if (auto* error = std::get_if<update::UpdateError>(&checked)) return reject(call, *error);
  const auto& release = std::get<update::Release>(checked);
  if (release.version_code <= update::build_info().version_code) return call.answer->resolve(nullptr);
  call.answer->resolve(update::build_info_json({release.version, release.version_code, "macos"}));
}

void command_install_update(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto wanted = args.unsigned_integer("versionCode");
  if (!wanted) return;

  AppState& state = context.records.state;
  if (state.smoke) return reject(call, update::UpdateError::invalid_update);
  auto checked = update::check_release(*state.client, state.settings);
  if (auto* error = std::get_if<update::UpdateError>(&checked)) return reject(call, *error);
  const auto& release = std::get<update::Release>(checked);
  if (release.version_code <= update::build_info().version_code || release.version_code != *wanted)
    return reject(call, update::UpdateError::release_changed);

  std::string file_name = update::image_file_name(release.version);
  auto image = release.artifacts.find(std::string(update::kImageArtifact));
  if (image == release.artifacts.end()) return reject(call, update::UpdateError::invalid_update);
  const update::Artifact& artifact = image->second;
  auto fetched = update::fetch_bounded(*state.client, update::image_url(state.settings.update_base_url, release.version),
                                       artifact.size, update::kImageTimeLimit);
  if (auto* error = std::get_if<update::UpdateError>(&fetched)) return reject(call, *error);
  auto bytes = std::make_shared<std::string>(std::move(std::get<std::string>(fetched)));
  if (!update::verify_artifact(artifact, *bytes)) return reject(call, update::UpdateError::invalid_update);

  auto cache = context.app.user_cache_dir();
  if (!cache) return reject(call, update::UpdateError::installer_failed);
  std::string updates_dir = *cache + "/" + kAppIdentifier + "/updates";

  // The write and the opening block; they run on the blocking pool and answer from there, so
  // no worker waits on them.
  struct Pending {
    std::shared_ptr<platform::Answer> answer;
    // A blocking task that ended without answering (it threw, or never ran) fails the install.
    ~Pending() {
      if (answer && !answer->answered()) answer->reject(std::string(update::error_code(update::UpdateError::installer_failed)));
    }
  };
  auto pending = std::make_shared<Pending>();
  pending->answer = call.answer;
  platform::AppHandle& app = context.app;
  context.tasks.spawn_blocking([pending, bytes, updates_dir, file_name, &app] {
    bool installed = false;
    try {
      installed = !update::install_image(updates_dir, file_name, *bytes);
    } catch (...) {
      installed = false;
    }
    if (!installed) return pending->answer->reject(std::string(update::error_code(update::UpdateError::installer_failed)));
    app.request_exit(0);
    pending->answer->resolve(nullptr);
  });
}

}  // namespace mirabont
