// A headless bridge for tests: the real setup and dispatcher on a given data directory,
// driven by one JSON command per line on standard input ({"id","cmd","args"}). It prints one
// compact JSON line per answer as it arrives ({"id","ok"} or {"id","err"}) and per channel
// message ({"channel","message"}). At the end of input it waits for the answers still due.
// Lines are read as the shell reads the page's messages (platform/bridge.h), under the same
// nesting limit; a line refused before its `id` could be read is answered with id null.
// Options replace the backend, usage and update hosts and the update-signing key, and add a
// trusted test root. It keeps the session in the Secret Service of the session bus it runs on
// (unless --smoke). A command's `progress` argument names a channel as the page does, by a
// lowercase UUID.
#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "codecs/strict_json.h"
#include "commands/dispatcher.h"
#include "main/setup.h"
#include "platform/main_thread.h"
#include "platform/secret_service_store.h"
#include "platform/task_runtime.h"

using mirabont::platform::Json;

namespace {

GMainLoop* g_loop = nullptr;
std::atomic<int> g_exit_code{0};
int g_pending = 0;
bool g_input_done = false;

void print_line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void maybe_finish() {
  if (g_input_done && g_pending == 0) g_main_loop_quit(g_loop);
}

class ConsoleApp final : public mirabont::platform::AppHandle {
 public:
  // The code is kept at once: the end of input may quit the loop before the posted quit runs.
  void request_exit(int code) override {
    g_exit_code = code;
    mirabont::platform::post_to_main([] { g_main_loop_quit(g_loop); });
  }
  void send_channel(const std::string& channel, const Json& message) override {
    std::string line = "{\"channel\":" + mirabont::write_json(channel) + ",\"message\":" + mirabont::write_json(message) + "}";
    mirabont::platform::post_to_main([line = std::move(line)] { print_line(line); });
  }
};

int usage() {
  std::fprintf(stderr,
               "usage: bridge-console [--smoke] [--data-dir DIR] [--watchdog-ms N] [--backend-url URL]"
               " [--usage-url URL]\n                      [--update-url URL] [--update-key TEXT] [--extra-root PEMFILE]\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  mirabont::SetupOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--smoke") options.smoke = true;
    else if (arg == "--data-dir" && i + 1 < argc) options.data_dir = argv[++i];
    else if (arg == "--watchdog-ms" && i + 1 < argc) options.watchdog = std::chrono::milliseconds(std::stoll(argv[++i]));
    else if (arg == "--backend-url" && i + 1 < argc) options.settings.backend_base_url = argv[++i];
    else if (arg == "--usage-url" && i + 1 < argc) options.settings.usage_url = argv[++i];
    else if (arg == "--update-url" && i + 1 < argc) options.settings.update_base_url = argv[++i];
    else if (arg == "--update-key" && i + 1 < argc) options.settings.update_public_key = argv[++i];
    else if (arg == "--extra-root" && i + 1 < argc) {
      std::ifstream pem(argv[++i]);
      if (!pem) return usage();
      options.http.extra_root_pem.assign(std::istreambuf_iterator<char>(pem), std::istreambuf_iterator<char>());
    } else return usage();
  }
  if (!options.smoke) options.credentials = std::make_shared<mirabont::platform::SecretServiceStore>();

  auto result = mirabont::setup_app(options);
  if (!result.records) {
    std::fprintf(stderr, "Mirabont setup failed: %s\n", result.error.c_str());
    return 101;
  }
  g_loop = g_main_loop_new(nullptr, FALSE);
  mirabont::platform::TaskRuntime tasks;
  ConsoleApp app;
  mirabont::CommandContext context{*result.records, app, tasks};

  std::thread reader([&context] {
    // C stdio's getline: std::getline on a stdio-synced std::cin takes a character at a time,
    // which cost most of a 5 MB save here.
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t read = 0;
    while ((read = ::getline(&buffer, &capacity, stdin)) != -1) {
      std::string line(buffer, static_cast<std::size_t>(read));
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (line.empty()) continue;
      mirabont::platform::post_to_main([&context, line = std::move(line)] {
        ++g_pending;
        // The line's `id` is moved out of the message before anything can answer it.
        auto id = std::make_shared<Json>();
        mirabont::platform::BridgeCall call;
        call.answer = mirabont::platform::Answer::sending_text([id](bool ok, std::string&& value_text) {
          auto finish = [text = "{\"id\":" + mirabont::write_json(*id) + (ok ? ",\"ok\":" : ",\"err\":") + value_text + "}"] {
            print_line(text);
            --g_pending;
            maybe_finish();
          };
          if (g_main_context_is_owner(g_main_context_default())) finish();
          else mirabont::platform::post_to_main(finish);
        });
        if (!mirabont::platform::read_bridge_message(line, call, id.get())) return;
        if (!mirabont::dispatch_command(context, call))
          call.answer->reject(mirabont::platform::not_found_rejection(call.name));
      });
    }
    std::free(buffer);
    mirabont::platform::post_to_main([] {
      g_input_done = true;
      maybe_finish();
    });
  });
  reader.detach();

  g_main_loop_run(g_loop);
  std::fflush(stdout);
  std::_Exit(g_exit_code.load());
}
