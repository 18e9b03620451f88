// `smoke_finish`: reports a smoke-test verdict for the harness and ends the run.
#include <cstdio>

#include "commands/args.h"
#include "commands/commands.h"

namespace mirabont {

void command_smoke_finish(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto passed = args.boolean("passed");
  if (!passed) return;
  auto failure = args.optional_text("failure");
  if (!failure) return;
  // Outside a smoke run a valid call just gets null: nothing is printed and the program goes on.
  if (!context.records.state.smoke) return call.answer->resolve(nullptr);

  std::fprintf(stdout, "MIRABONT_WEBVIEW_SMOKE=%s\n", *passed ? "true" : "false");
  std::fflush(stdout);
  if (*failure) {
    std::fprintf(stderr, "%s\n", (*failure)->c_str());
    std::fflush(stderr);
  }
  // A pass asks for exit code 0 and a failure for 2; the watchdog in setup_app ends with 3, so a
  // timeout can be told from a verdict.
  context.app.request_exit(*passed ? 0 : 2);
  call.answer->resolve(nullptr);
}

}  // namespace mirabont
