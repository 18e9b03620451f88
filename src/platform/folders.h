#pragma once
// The user's folders as the platform names them (XDG base directories and user dirs).
#include <optional>
#include <string>

namespace mirabont::platform {

std::string user_data_dir();    // $XDG_DATA_HOME or ~/.local/share
std::string user_cache_dir();   // $XDG_CACHE_HOME or ~/.cache
// The download folder from xdg-user-dirs; where they are not set up (no desktop session ran
// xdg-user-dirs-update), the folder "Downloads" in the home folder that their defaults name,
// when it exists; nullopt when there is neither.
std::optional<std::string> user_download_dir();

// mkdir -p; false with errno-style text in `error` on failure.
bool create_dir_all(const std::string& path, std::string& error);
bool set_mode(const std::string& path, unsigned mode, std::string& error);

}  // namespace mirabont::platform
