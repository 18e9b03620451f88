#pragma once
// The bodies of the bridge commands, one file per family: each decodes its arguments, calls
// its routine, answers. The table that names them is in dispatcher.cpp.
#include "commands/dispatcher.h"

namespace mirabont {

// store_commands.cpp
void command_load(const CommandContext& context, platform::BridgeCall& call);
void command_save(const CommandContext& context, platform::BridgeCall& call);

// file_commands.cpp
void command_local_data(const CommandContext& context, platform::BridgeCall& call);
void command_save_backup(const CommandContext& context, platform::BridgeCall& call);
void command_save_note_package(const CommandContext& context, platform::BridgeCall& call);

// link_commands.cpp
void command_open_note_link(const CommandContext& context, platform::BridgeCall& call);
void command_open_subscription_store(const CommandContext& context, platform::BridgeCall& call);

// account_commands.cpp
void command_request(const CommandContext& context, platform::BridgeCall& call);
void command_cancel_login(const CommandContext& context, platform::BridgeCall& call);
void command_report_usage(const CommandContext& context, platform::BridgeCall& call);

// capture_commands.cpp
void command_capture(const CommandContext& context, platform::BridgeCall& call);
void command_stop_capture(const CommandContext& context, platform::BridgeCall& call);

// update_commands.cpp
void command_app_version(const CommandContext& context, platform::BridgeCall& call);
void command_check_update(const CommandContext& context, platform::BridgeCall& call);
void command_install_update(const CommandContext& context, platform::BridgeCall& call);

// smoke_commands.cpp
void command_smoke_finish(const CommandContext& context, platform::BridgeCall& call);

}  // namespace mirabont
