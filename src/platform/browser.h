#pragma once
// Hands a URL or a file to the desktop's handler (xdg-open): without waiting for it, or, for a file
// that must have been taken (an installer), waiting for its exit status.
#include <functional>
#include <string>

namespace mirabont::platform {

// True when the handler was started. The text is passed as one argument, never through a shell.
bool open_in_browser(const std::string& url);
bool open_file(const std::string& path);

// Hands a file to the desktop's handler and waits for the handler to exit; the handler
// shares the program's standard streams. Empty on success, otherwise why it failed: it could
// not be started, or it ended without success ("installer failed" style texts are the
// caller's). The test opener, when set, stands in for the handler and its exit status.
std::string open_file_and_wait(const std::string& path);

// Tests replace the opener to see what would be opened; null restores xdg-open.
using Opener = std::function<bool(const std::string& target)>;
void set_opener_for_tests(Opener opener);

}  // namespace mirabont::platform
