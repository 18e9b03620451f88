#pragma once
// The native half of one bridge call as the shell runs it, without the web view: the page's
// message text read into a call, the real dispatcher on a real store, and the answer written
// out as the reply text that goes back to the page.
#include <memory>
#include <string>

#include "commands/dispatcher.h"
#include "main/setup.h"
#include "platform/bridge.h"
#include "platform/task_runtime.h"

namespace mirabont::bench {

class NoWindow final : public platform::AppHandle {
 public:
  void request_exit(int) override {}
  void send_channel(const std::string&, const platform::Json&) override {}
};

class BridgePath {
 public:
  explicit BridgePath(const std::string& data_dir) {
    SetupOptions options;
    options.data_dir = data_dir;
    auto result = setup_app(options);
    if (!result.records) throw std::runtime_error("setup failed: " + result.error);
    records_ = std::move(result.records);
    context_ = std::make_unique<CommandContext>(CommandContext{*records_, app_, tasks_});
  }
  sqlite3* db() { return records_->state.db; }

  // The reply text for one message; main-thread commands answer before this returns.
  std::string call(std::string_view message) {
    auto reply = std::make_shared<std::string>();
    platform::BridgeCall call;
    call.answer = platform::Answer::sending_text([reply](bool ok, std::string&& text) {
      reply->reserve(text.size() + 8);
      reply->append(ok ? "{\"ok\":" : "{\"err\":").append(text).push_back('}');
    });
    if (platform::read_bridge_message(message, call) && !dispatch_command(*context_, call))
      call.answer->reject(platform::not_found_rejection(call.name));
    call = {};  // the shell lets go of the call before it returns to the loop
    return std::move(*reply);
  }

 private:
  NoWindow app_;
  platform::TaskRuntime tasks_;
  std::unique_ptr<SharedRecords> records_;
  std::unique_ptr<CommandContext> context_;
};

}  // namespace mirabont::bench
