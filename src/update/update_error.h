#pragma once
// The codes with which the update commands fail, as the page receives them.
#include <string_view>

namespace mirabont::update {

enum class UpdateError { update_offline, invalid_update, release_changed, installer_failed };

constexpr std::string_view error_code(UpdateError error) {
  switch (error) {
    case UpdateError::update_offline: return "update_offline";
    case UpdateError::invalid_update: return "invalid_update";
    case UpdateError::release_changed: return "release_changed";
    case UpdateError::installer_failed: return "installer_failed";
  }
  return "invalid_update";
}

}  // namespace mirabont::update
