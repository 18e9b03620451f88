#pragma once
// src/commands: the command surface: this dispatcher's table, argument decoding (args.h)
// and the command bodies, one file per family (commands.h says which).
//
// The bridge's command handler: picks a command by its exact name and hands it the call,
// within the call, on the main thread. Every command decodes its arguments there, so a bad
// one is refused at once and the message text may go when the handler returns. A task
// command then starts its work on the task runtime (platform/task_runtime.h) and answers
// from there; the others answer within the call.
#include <span>
#include <string_view>

#include "main/setup.h"
#include "platform/bridge.h"
#include "platform/task_runtime.h"

namespace mirabont {

// What a command receives besides the call: the shared records and the application.
struct CommandContext {
  SharedRecords& records;
  platform::AppHandle& app;
  platform::TaskRuntime& tasks;
};

using CommandBody = void (*)(const CommandContext&, platform::BridgeCall&);

struct Command {
  std::string_view name;
  CommandBody body;
};

// The commands that are built, sorted by name.
std::span<const Command> command_table();

// True when the name is a command, after that command took over the call; false otherwise,
// without touching the call.
bool dispatch_command(const CommandContext& context, platform::BridgeCall& call);

}  // namespace mirabont
