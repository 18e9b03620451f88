// The program's own start-up (start_program), built for the start-up benchmark, plus a line
// on standard output when the page's first `load` has been answered. It ends when its
// standard input closes, so the driver can measure it idle first.
#include <functional>
#include <memory>

#include "main/run_app.h"
#include "forwarding_answer.h"
#include "probe_support.h"

using namespace mirabont;

int main() {
  bool first_load = true;
  StartHooks hooks;
  hooks.after_setup = [](platform::AppHandle& app) { bench::quit_on_stdin_end([&app] { app.request_exit(0); }); };
  hooks.on_call = [&](platform::BridgeCall& call, const std::function<bool(platform::BridgeCall&)>& dispatch) {
    if (call.name == "load" && first_load) {
      first_load = false;
      // The report follows the real answer, which the shell hands to the web view at once
      // when it is given on the main thread.
      call.answer = bench::forwarding(call.answer, bench::report_first_answer);
    }
    return dispatch(call);
  };
  return start_program(false, hooks);
}
