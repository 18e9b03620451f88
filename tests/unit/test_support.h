#pragma once
// Shared fixtures of the native tests: temporary folders and a dispatcher with real records.
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatcher.h"
#include "main/setup.h"
#include "platform/task_runtime.h"

namespace mirabont::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Captures what commands ask of the application.
class RecordingApp final : public platform::AppHandle {
 public:
  void request_exit(int code) override { exit_codes.push_back(code); }
  void send_channel(const std::string& channel, const platform::Json& message) override {
    if (fail_channels) throw std::runtime_error("the page is gone");
    channel_messages.emplace_back(channel, message);
  }
  std::optional<std::string> user_cache_dir() override { return cache_dir; }
  bool fail_channels = false;  // every channel message fails
  std::vector<int> exit_codes;
  std::optional<std::string> cache_dir;  // none: the cache directory cannot be resolved
  std::vector<std::pair<std::string, platform::Json>> channel_messages;
};

struct Outcome {
  bool dispatched = false;
  bool answered = false;
  bool ok = false;
  platform::Json value;
};

// A set-up program on a data directory, with calls answered synchronously on this thread.
class Harness {
 public:
  explicit Harness(SetupOptions options);
  Outcome call(const std::string& name, const platform::Json& args = platform::Json::object(), bool args_valid = true);
  // Also for task commands: waits for the answer (at most `limit`, a guard against a hang;
  // `answered` is false then).
  Outcome call_and_wait(const std::string& name, const platform::Json& args = platform::Json::object(),
                        std::chrono::milliseconds limit = std::chrono::seconds(60));
  // A message text from the page as the shell reads and dispatches it, and the reply text
  // it sends back ({"ok":...} or {"err":...}); empty when nothing answered within the call.
  std::string message(std::string_view text);
  const CommandContext& context() { return *context_; }
  SharedRecords& records() { return *records_; }
  RecordingApp app;

 private:
  std::unique_ptr<SharedRecords> records_;
  platform::TaskRuntime tasks_;
  std::unique_ptr<CommandContext> context_;
};

// Output and exit status of a program run to its end.
struct ProcessResult {
  int exit_code = -1;
  std::string out, err;
};
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input = "");

}  // namespace mirabont::testing
