// `open_note_link` and `open_subscription_store`: web links handed to the default browser.
// Only plain http and https links without credentials leave the program, and what is opened
// is the parsed URL's serialisation, never the text the page sent.
#include "commands/args.h"
#include "commands/commands.h"
#include "platform/browser.h"
#include "url/web_url.h"

namespace mirabont {

void command_open_note_link(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto owner = args.text("owner");
  if (!owner) return;
  auto link = args.text("link");
  if (!link) return;
  if (*owner != current_owner(context.records.state)) return call.answer->reject("account_changed");
  auto parsed = parse_web_url(*link);
  const WebUrl& url = parsed.url;
  if (parsed.status != WebUrlStatus::parsed || url.host.empty() || !url.username.empty() || !url.password.empty())
    return call.answer->reject("invalid_link");
  if (!platform::open_in_browser(url.href())) return call.answer->reject("invalid_link");
  call.answer->resolve(nullptr);
}

void command_open_subscription_store(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto platform_name = args.text("platform");
  if (!platform_name) return;
  const AppState& state = context.records.state;
  if (state.smoke) return call.answer->reject("store_unavailable");
  const Settings& s = state.settings;
  std::string page;
  if (*platform_name == "android") page = s.play_store_page;
  else if (*platform_name == "ios") page = s.app_store_page;
  else return call.answer->reject("store_unavailable");
  if (!platform::open_in_browser(page)) return call.answer->reject("store_unavailable");
  call.answer->resolve(nullptr);
}

}  // namespace mirabont
