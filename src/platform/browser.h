#pragma once
// Hands a URL or a file to the desktop's handler (xdg-open) without waiting for it.
#include <functional>
#include <string>

namespace mirabont::platform {

// True when the handler was started. The text is passed as one argument, never through a shell.
bool open_in_browser(const std::string& url);
bool open_file(const std::string& path);

// Tests replace the opener to see what would be opened; null restores xdg-open.
using Opener = std::function<bool(const std::string& target)>;
void set_opener_for_tests(Opener opener);

}  // namespace mirabont::platform
