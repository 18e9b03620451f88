// `cancel_login`: sets the cancel flag of the browser sign-in in progress, if there is one.
// The sign-in sees it at the start of its next wait cycle.
#include <mutex>

#include "commands/commands.h"

namespace mirabont {

void command_cancel_login(const CommandContext& context, platform::BridgeCall& call) {
  BrowserLogin& slot = context.records.login;
  {
    std::lock_guard guard(slot.lock);
    if (slot.flag) slot.flag->store(true);
  }
  call.answer->resolve(nullptr);
}

}  // namespace mirabont
