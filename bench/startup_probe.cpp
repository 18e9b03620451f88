// The program's own start-up, built for the start-up benchmark: the same steps as run_app
// (context on an 8 MiB-stack thread, the shell, setup, the real dispatcher and page), plus a
// line on standard output when the page's first `load` has been answered. It ends when its
// standard input closes, so the driver can measure it idle first.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "config/context.h"
#include "main/dispatcher.h"
#include "main/setup.h"
#include "platform/gtk_shell.h"
#include "platform/task_runtime.h"
#include "probe_support.h"

using namespace mirabont;

namespace {

struct ContextJob {
  std::optional<config::AppContext> context;
};

void* build_context_thread(void* raw) {
  auto* job = static_cast<ContextJob*>(raw);
  try {
    job->context = config::build_context();
  } catch (...) {
    job->context.reset();
  }
  return nullptr;
}

}  // namespace

int main() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_t thread;
  int rc = pthread_attr_setstacksize(&attr, 8u * 1024 * 1024);
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return 101;
  pthread_join(thread, nullptr);
  if (!job.context) return 101;

  std::string error;
  auto shell = platform::Shell::build(*job.context, error);
  if (!shell) {
    std::fprintf(stderr, "startup_probe: %s\n", error.c_str());
    return 101;
  }

  platform::TaskRuntime tasks;
  std::unique_ptr<SharedRecords> records;
  std::optional<CommandContext> commands;
  bool first_load = true;
  platform::ShellPieces pieces;
  pieces.setup = [&](platform::AppHandle& app) -> std::string {
    auto result = setup_app(SetupOptions{});
    if (!result.records) return result.error;
    records = std::move(result.records);
    commands.emplace(CommandContext{*records, app, tasks});
    bench::quit_on_stdin_end([&app] { app.request_exit(0); });
    return "";
  };
  pieces.handle_command = [&](platform::BridgeCall& call) {
    if (!commands) return false;
    if (call.name == "load" && first_load) {
      first_load = false;
      // The report follows the real answer, which the shell hands to the web view at once
      // when it is given on the main thread.
      auto real = call.answer;
      call.answer = std::make_shared<platform::Answer>([real](bool ok, const platform::Json& value) {
        if (ok) real->resolve(value);
        else real->reject(value);
        bench::report_first_answer();
      });
    }
    return dispatch_command(*commands, call);
  };
  int code = shell->run(std::move(pieces));
  std::fflush(stdout);
  std::_Exit(code);
}
