/*
 * Finds the handler for a bridge call by name in a table built at compile time, then runs it at
 * once or hands it to the task runtime, as its entry says. An unknown name gives false and leaves
 * the call as it was.
 */
#include "main/dispatcher.h"

#include <algorithm>
#include <array>
#include <memory>

#include "main/commands.h"

namespace mirabont {
namespace {

// Sorted by name so that lookup can bisect; only a full, byte-for-byte match selects.
constexpr auto kCommands = [] {
  std::array table{
      Command{"load", Runs::main, command_load},
      Command{"save", Runs::main, command_save},
      Command{"smoke_finish", Runs::main, command_smoke_finish},
      Command{"request", Runs::task, command_request},
      Command{"report_usage", Runs::task, command_report_usage},
      Command{"cancel_login", Runs::main, command_cancel_login},
  };
  std::sort(table.begin(), table.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  return table;
}();

}  // namespace

std::span<const Command> command_table() { return kCommands; }

bool dispatch_command(const CommandContext& context, platform::BridgeCall& call) {
  auto it = std::lower_bound(kCommands.begin(), kCommands.end(), call.name,
                             [](const Command& c, const std::string& name) { return c.name < name; });
  // lower_bound gives the first name not below the one asked for: "loan" lands on "report_usage",
  // and only this comparison turns it away.
  if (it == kCommands.end() || it->name != call.name) return false;
  if (it->runs == Runs::main) {
    it->body(context, call);
    return true;
  }
  // The handler may run after this function has returned, so the call moves into shared ownership;
  // the caller's object is moved-from afterwards.
  auto owned = std::make_shared<platform::BridgeCall>(std::move(call));
  auto run = [context, owned, body = it->body] { body(context, *owned); };
  if (it->runs == Runs::task)
    context.tasks.spawn(run);
  else
    context.tasks.spawn_blocking(run);
  return true;
}

}  // namespace mirabont
