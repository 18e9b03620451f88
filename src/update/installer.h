#pragma once
// Writing a verified installer image privately and opening it. Each install gets a fresh
// folder (mode 0700) below "updates", so two installs never touch each other's files; a
// failed write or opening removes what this install made and leaves "updates" itself.
// Earlier downloads are never deleted. These calls block; they run on the blocking pool.
#include <optional>
#include <string>
#include <string_view>

namespace mirabont::update {

// Each answers the error text, or nothing on success.

// Creates `folder` (mode 0700, not its parents; it must not exist yet) and in it the new file
// `name` (mode 0666 less the file-creation mask), writes all bytes and syncs them.
// `made_folder` tells whether the folder was created here, whatever happened after.
std::optional<std::string> write_private_file(const std::string& folder, const std::string& name, std::string_view bytes,
                                              bool& made_folder);

// Opens the image with the desktop's handler and waits for it to end with success.
std::optional<std::string> open_installer(const std::string& path);

// Creates `updates_dir` with its parents, writes the image into a fresh UUID folder below it
// and opens it.
std::optional<std::string> install_image(const std::string& updates_dir, const std::string& file_name,
                                         std::string_view bytes);

}  // namespace mirabont::update
