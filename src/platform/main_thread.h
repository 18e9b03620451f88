#pragma once
// Runs work on the thread that owns the default GLib main context: the GTK shell's event
// loop, or the bridge console's loop.
#include <functional>

namespace mirabont::platform {

void post_to_main(std::function<void()> work);

}  // namespace mirabont::platform
