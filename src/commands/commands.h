#pragma once
// The bodies of the bridge commands: each decodes its arguments, calls its routine, answers.
#include "commands/dispatcher.h"

namespace mirabont {

void command_app_version(const CommandContext& context, platform::BridgeCall& call);
void command_capture(const CommandContext& context, platform::BridgeCall& call);
void command_check_update(const CommandContext& context, platform::BridgeCall& call);
void command_install_update(const CommandContext& context, platform::BridgeCall& call);
void command_load(const CommandContext& context, platform::BridgeCall& call);
void command_save(const CommandContext& context, platform::BridgeCall& call);
void command_smoke_finish(const CommandContext& context, platform::BridgeCall& call);
void command_stop_capture(const CommandContext& context, platform::BridgeCall& call);
void command_local_data(const CommandContext& context, platform::BridgeCall& call);
void command_save_backup(const CommandContext& context, platform::BridgeCall& call);
void command_save_note_package(const CommandContext& context, platform::BridgeCall& call);
void command_open_note_link(const CommandContext& context, platform::BridgeCall& call);
void command_open_subscription_store(const CommandContext& context, platform::BridgeCall& call);
void command_request(const CommandContext& context, platform::BridgeCall& call);
void command_cancel_login(const CommandContext& context, platform::BridgeCall& call);
void command_report_usage(const CommandContext& context, platform::BridgeCall& call);

}  // namespace mirabont
