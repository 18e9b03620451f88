// Start-up: the smoke-test switch, the application context built on a thread with an 8 MiB
// stack, the shell with the setup step and the dispatcher, then the event loop.
#include "main/run_app.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "commands/dispatcher.h"
#include "config/context.h"
#include "main/setup.h"
#include "platform/gtk_shell.h"
#include "platform/secret_service_store.h"
#include "platform/task_runtime.h"

namespace mirabont {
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

bool smoke_flag(std::span<const char* const> args) {
  for (const char* arg : args)
    if (arg && std::strcmp(arg, "--smoke-test") == 0) return true;
  return false;
}

int start_program(bool smoke, const StartHooks& hooks) {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_t thread;
  int rc = pthread_attr_setstacksize(&attr, 8u * 1024 * 1024);
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    return 101;
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "the generated application context failed during creation\n");
    return 101;
  }

  std::string error;
  auto shell = platform::Shell::build(*job.context, error);
  if (!shell) {
    std::fprintf(stderr, "Mirabont startup failed: %s\n", error.c_str());
    return 101;
  }

  platform::TaskRuntime tasks;
  std::unique_ptr<SharedRecords> records;
  std::optional<CommandContext> commands;
  platform::ShellPieces pieces;
  pieces.setup = [&](platform::AppHandle& app) -> std::string {
    SetupOptions options;
    options.smoke = smoke;
    // Smoke-test runs reach no keychain: they keep the store that holds nothing.
    if (!smoke) options.credentials = std::make_shared<platform::SecretServiceStore>();
    if (hooks.adjust_setup) hooks.adjust_setup(options);
    auto result = setup_app(options);
    if (!result.records) return result.error;
    records = std::move(result.records);
    commands.emplace(CommandContext{*records, app, tasks});
    if (hooks.after_setup) hooks.after_setup(app);
    return "";
  };
  std::function<bool(platform::BridgeCall&)> dispatch = [&](platform::BridgeCall& call) {
    return commands && dispatch_command(*commands, call);
  };
  pieces.handle_command = [&](platform::BridgeCall& call) {
    return hooks.on_call ? hooks.on_call(call, dispatch) : dispatch(call);
  };
  int code = shell->run(std::move(pieces));
  std::fflush(stdout);
  // Worker tasks may still hold the shared records; the process ends here without tearing
  // them down.
  std::_Exit(code);
}

int run_app(int argc, char** argv) {
  return start_program(smoke_flag(std::span<const char* const>(argv, static_cast<size_t>(argc))));
}

}  // namespace mirabont
