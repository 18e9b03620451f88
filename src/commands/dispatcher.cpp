/*
 * A command's name is looked up in a constant table by binary search, and the function stored
 * beside it is run with the context and the call. The body answers the call itself; the result
 * here tells only whether a name matched.
 */
#include "commands/dispatcher.h"

#include <algorithm>
#include <array>

#include "commands/commands.h"

namespace mirabont {
namespace {

// Sorted by name so that lookup can bisect; only a full, byte-for-byte match selects.
constexpr auto kCommands = [] {
  std::array table{
      Command{"app_version", command_app_version},
      Command{"cancel_login", command_cancel_login},
      Command{"capture", command_capture},
      Command{"check_update", command_check_update},
      Command{"install_update", command_install_update},
      Command{"load", command_load},
      Command{"local_data", command_local_data},
      Command{"open_note_link", command_open_note_link},
      Command{"open_subscription_store", command_open_subscription_store},
      Command{"report_usage", command_report_usage},
      Command{"request", command_request},
      Command{"save", command_save},
      Command{"save_backup", command_save_backup},
      Command{"save_note_package", command_save_note_package},
      Command{"smoke_finish", command_smoke_finish},
      Command{"stop_capture", command_stop_capture},
  };
  // Sorting happens while the constant is built, so a new entry may be listed anywhere.
  std::sort(table.begin(), table.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  return table;
}();

}  // namespace

// The span views static storage and stays valid for the whole run.
std::span<const Command> command_table() { return kCommands; }

bool dispatch_command(const CommandContext& context, platform::BridgeCall& call) {
  auto it = std::lower_bound(kCommands.begin(), kCommands.end(), call.name,
                             [](const Command& c, const std::string& name) { return c.name < name; });
  // The search yields the first name not less than the one asked for: "save_b" lands on
  // "save_backup", so equality must still be tested.
  if (it == kCommands.end() || it->name != call.name) return false;
  it->body(context, call);
  return true;
}

}  // namespace mirabont
