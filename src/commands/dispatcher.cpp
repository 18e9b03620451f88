#include "commands/dispatcher.h"

#include <algorithm>
#include <array>
#include <memory>

#include "commands/commands.h"

namespace mirabont {
namespace {

// Sorted by name so that lookup can bisect; only a full, byte-for-byte match selects.
constexpr auto kCommands = [] {
  std::array table{
      Command{"app_version", Runs::main, command_app_version},
      Command{"cancel_login", Runs::main, command_cancel_login},
      Command{"capture", Runs::task, command_capture},
      Command{"check_update", Runs::task, command_check_update},
      Command{"install_update", Runs::task, command_install_update},
      Command{"load", Runs::main, command_load},
      Command{"local_data", Runs::main, command_local_data},
      Command{"open_note_link", Runs::main, command_open_note_link},
      Command{"open_subscription_store", Runs::main, command_open_subscription_store},
      Command{"report_usage", Runs::task, command_report_usage},
      Command{"request", Runs::task, command_request},
      Command{"save", Runs::main, command_save},
      Command{"save_backup", Runs::main, command_save_backup},
      Command{"save_note_package", Runs::main, command_save_note_package},
      Command{"smoke_finish", Runs::main, command_smoke_finish},
      Command{"stop_capture", Runs::main, command_stop_capture},
  };
  std::sort(table.begin(), table.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  return table;
}();

}  // namespace

std::span<const Command> command_table() { return kCommands; }

bool dispatch_command(const CommandContext& context, platform::BridgeCall& call) {
  auto it = std::lower_bound(kCommands.begin(), kCommands.end(), call.name,
                             [](const Command& c, const std::string& name) { return c.name < name; });
  if (it == kCommands.end() || it->name != call.name) return false;
  if (it->runs == Runs::main) {
    it->body(context, call);
    return true;
  }
  // The task runs after the transport's handler, and with it the message text, are gone.
  platform::keep_args(call);
  auto owned = std::make_shared<platform::BridgeCall>(std::move(call));
  auto run = [context, owned, body = it->body] { body(context, *owned); };
  if (it->runs == Runs::task)
    context.tasks.spawn(run);
  else
    context.tasks.spawn_blocking(run);
  return true;
}

}  // namespace mirabont
