// The account commands: `request` (every backend action, see backend/backend_request.h),
// `cancel_login` and `report_usage`. The two that reach the network decode their arguments
// here and then wait for the network on a task of their own.
#include <mutex>

#include "backend/backend_request.h"
#include "backend/usage_report.h"
#include "commands/args.h"
#include "commands/commands.h"

namespace mirabont {

void command_request(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto action = args.text("action");
  if (!action) return;
  auto owner = args.text("owner");
  if (!owner) return;
  auto body = args.take_value("body");
  if (!body) return;
  auto progress = args.optional_text("progress");
  if (!progress) return;
  RequestInput input{std::move(*action), std::move(*owner), std::move(*body), std::move(*progress)};
  context.tasks.spawn_blocking([context, input = std::move(input), answer = call.answer]() mutable {
    auto outcome = run_request(context, std::move(input));
    if (outcome.value) answer->resolve(*outcome.value);
    else answer->reject(outcome.error);
  });
}

// Sets the cancel flag of the browser sign-in in progress, if there is one. The sign-in sees
// it at the start of its next wait cycle.
void command_cancel_login(const CommandContext& context, platform::BridgeCall& call) {
  BrowserLogin& slot = context.records.login;
  {
    std::lock_guard guard(slot.lock);
    if (slot.flag) slot.flag->store(true);
  }
  call.answer->resolve(nullptr);
}

void command_report_usage(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto value = args.value("batch");
  if (!value) return;
  auto read = read_usage_batch(*value);
  if (auto* refusal = std::get_if<std::string>(&read))
    return call.answer->reject(platform::invalid_argument_rejection(call.name, "batch") + ": " + *refusal);
  context.tasks.spawn_blocking([&state = context.records.state, batch = std::move(std::get<UsageBatch>(read)),
                                answer = call.answer] {
    auto outcome = send_usage_batch(state, batch);
    if (!outcome.error.empty()) return answer->reject(outcome.error);
    answer->resolve(outcome.done);
  });
}

}  // namespace mirabont
