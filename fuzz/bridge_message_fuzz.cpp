// The page's message text through the shell's reader into the dispatcher, however large or
// deep: nothing may crash, hang or leak. A refused text is answered with the shell's
// malformed-message error; an accepted one names a command. `save` and `load` run for real
// over an in-memory store, and a document that `save` accepted comes back from `load` as
// exactly the text the library's writer makes of the document as the library reads it. Other
// commands are only recorded: they would reach the network, the microphone or the download
// folder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "codecs/strict_json.h"
#include "commands/dispatcher.h"
#include "main/setup.h"
#include "platform/task_runtime.h"

namespace {

using mirabont::platform::Json;

class NoWindow final : public mirabont::platform::AppHandle {
 public:
  void request_exit(int) override {}
  void send_channel(const std::string&, const Json&) override {}
};

struct Reply {
  std::string command;  // empty when the text was refused
  bool answered = false;
  bool ok = false;
  std::string text;
};

std::shared_ptr<mirabont::platform::Answer> answer_into(std::shared_ptr<Reply> reply) {
  return mirabont::platform::Answer::sending_text([reply](bool ok, std::string&& text) {
    reply->answered = true;
    reply->ok = ok;
    reply->text = std::move(text);
  });
}

mirabont::CommandContext& context() {
  static NoWindow app;
  static mirabont::platform::TaskRuntime tasks;
  static auto records = [] {
    mirabont::SetupOptions options;
    options.smoke = true;  // the store in memory
    options.watchdog = std::chrono::hours(24 * 365);
    auto result = mirabont::setup_app(options);
    if (!result.records) __builtin_trap();
    return std::move(result.records);
  }();
  static mirabont::CommandContext made{*records, app, tasks};
  return made;
}

Reply run(std::string_view text, std::string* expected_data = nullptr) {
  auto reply = std::make_shared<Reply>();
  mirabont::platform::BridgeCall call;
  call.answer = answer_into(reply);
  if (!mirabont::platform::read_bridge_message(text, call)) {
    if (!reply->answered || reply->ok || !reply->text.starts_with("\"malformed bridge message")) __builtin_trap();
    return *reply;
  }
  if (reply->answered || (!call.args.is_object() && !call.args.is_null())) __builtin_trap();
  reply->command = call.name;
  if (call.name != "save" && call.name != "load") return *reply;  // recorded, not run
  // What the store must keep of the document: the library's own reading and writing of it.
  if (expected_data) {
    auto message = mirabont::read_json(text).value;
    if (message["args"].is_object() && message["args"].contains("data"))
      *expected_data = mirabont::write_json(message["args"]["data"]);
  }
  if (!mirabont::dispatch_command(context(), call)) __builtin_trap();
  call.answer.reset();
  if (!reply->answered) __builtin_trap();
  return *reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string expected;
  auto reply = run(std::string_view(reinterpret_cast<const char*>(data), size), &expected);
  if (reply.command != "save" || !reply.ok) return 0;
  auto loaded = run(R"({"cmd":"load","args":{}})");
  if (!loaded.ok || !loaded.text.starts_with("{\"data\":" + expected + ",\"email\":")) __builtin_trap();
  return 0;
}
