#pragma once
// The bodies of the bridge commands: each decodes its arguments, calls its routine, answers.
#include "main/dispatcher.h"

namespace mirabont {

void command_load(const CommandContext& context, platform::BridgeCall& call);
void command_save(const CommandContext& context, platform::BridgeCall& call);
void command_smoke_finish(const CommandContext& context, platform::BridgeCall& call);
void command_request(const CommandContext& context, platform::BridgeCall& call);
void command_cancel_login(const CommandContext& context, platform::BridgeCall& call);
void command_report_usage(const CommandContext& context, platform::BridgeCall& call);

}  // namespace mirabont
