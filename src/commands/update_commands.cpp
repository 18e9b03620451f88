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

void reject(platform::Answer& answer, update::UpdateError error) { answer.reject(std::string(update::error_code(error))); }

void check(AppState& state, platform::Answer& answer) {
  if (state.smoke) return answer.resolve(nullptr);
  auto checked = update::check_release(*state.client, state.settings);
  if (auto* error = std::get_if<update::UpdateError>(&checked)) return reject(answer, *error);
  const auto& release = std::get<update::Release>(checked);
  if (release.version_code <= update::build_info().version_code) return answer.resolve(nullptr);
  answer.resolve(update::build_info_json({release.version, release.version_code, "macos"}));
}

// The whole install on one task: the manifest again, the image, its check, the write and the
// opening, then the exit. Only an installer that was opened answers null.
void install(AppState& state, platform::AppHandle& app, std::uint64_t wanted, platform::Answer& answer) {
  if (state.smoke) return reject(answer, update::UpdateError::invalid_update);
  auto checked = update::check_release(*state.client, state.settings);
  if (auto* error = std::get_if<update::UpdateError>(&checked)) return reject(answer, *error);
  const auto& release = std::get<update::Release>(checked);
  if (release.version_code <= update::build_info().version_code || release.version_code != wanted)
    return reject(answer, update::UpdateError::release_changed);

  std::string file_name = update::image_file_name(release.version);
  auto image = release.artifacts.find(std::string(update::kImageArtifact));
  if (image == release.artifacts.end()) return reject(answer, update::UpdateError::invalid_update);
  const update::Artifact& artifact = image->second;
  auto fetched = update::fetch_bounded(*state.client, update::image_url(state.settings.update_base_url, release.version),
                                       artifact.size, update::kImageTimeLimit);
  if (auto* error = std::get_if<update::UpdateError>(&fetched)) return reject(answer, *error);
  const std::string& bytes = std::get<std::string>(fetched);
  if (!update::verify_artifact(artifact, bytes)) return reject(answer, update::UpdateError::invalid_update);

  auto cache = app.user_cache_dir();
  if (!cache) return reject(answer, update::UpdateError::installer_failed);
  std::string updates_dir = *cache + "/" + kAppIdentifier + "/updates";
  bool installed = false;
  try {
    installed = !update::install_image(updates_dir, file_name, bytes);
  } catch (...) {
    installed = false;  // the blocking step failed abnormally
  }
  if (!installed) return reject(answer, update::UpdateError::installer_failed);
  app.request_exit(0);
  answer.resolve(nullptr);
}

}  // namespace

void command_app_version(const CommandContext&, platform::BridgeCall& call) {
  call.answer->resolve(update::build_info_json(update::build_info()));
}

void command_check_update(const CommandContext& context, platform::BridgeCall& call) {
  context.tasks.spawn_blocking([&state = context.records.state, answer = call.answer] { check(state, *answer); });
}

void command_install_update(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto wanted = args.unsigned_integer("versionCode");
  if (!wanted) return;
  context.tasks.spawn_blocking([&state = context.records.state, &app = context.app, wanted = *wanted,
                                answer = call.answer] { install(state, app, wanted, *answer); });
}

}  // namespace mirabont
