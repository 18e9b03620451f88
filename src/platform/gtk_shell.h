#pragma once
// The desktop shell over GTK 3 and WebKitGTK: the one window from the application context,
// the page served from the compiled-in assets over the "app" scheme, and the bridge as a
// script message handler with reply. Before GTK starts it takes the rendering path that paints
// on this machine (rendering_path.h); when the web process dies it reloads the page, or shows
// a native message when that would only repeat (web_process_recovery.h). The program adds
// nothing else to it.
#include <functional>
#include <memory>
#include <string>

#include "config/context.h"
#include "platform/bridge.h"

namespace mirabont::platform {

struct ShellPieces {
  // Runs once the window exists and before any command is dispatched; answers an error text or "".
  std::function<std::string(AppHandle& app)> setup;
  // Answers true when it took the call; false makes the shell reject it as "not found".
  std::function<bool(BridgeCall& call)> handle_command;
};

class Shell {
 public:
  // Fails (null, with `error`) when the window system cannot be reached.
  static std::unique_ptr<Shell> build(const config::AppContext& context, std::string& error);
  virtual ~Shell() = default;
  // Runs the event loop until the application ends; answers the exit code.
  virtual int run(ShellPieces pieces) = 0;
};

// The page origin served by the shell.
inline constexpr const char* kPageScheme = "app";
inline constexpr const char* kPageOrigin = "app://localhost";

}  // namespace mirabont::platform
