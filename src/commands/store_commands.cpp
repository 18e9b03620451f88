// `load` and `save`: the page's workspace row for the current owner.
#include <mutex>

#include "commands/args.h"
#include "commands/commands.h"
#include "store/calendar_store.h"

namespace mirabont {

void command_load(const CommandContext& context, platform::BridgeCall& call) {
  AppState& state = context.records.state;
  std::string owner = current_owner(state);
  std::lock_guard guard(state.db_lock);
  auto read = store::read_calendar(state.db, owner);
  if (auto* code = std::get_if<std::string>(&read)) return call.answer->reject(*code);
  auto& found = std::get<store::StoreRead>(read);
  platform::Json record = platform::Json::object();
  record["data"] = std::move(found.data);
  record["version"] = found.version;
  record["owner"] = owner;
  auto session = current_session(state);
  record["email"] = session && session->email ? platform::Json(*session->email) : platform::Json(nullptr);
  record["smoke"] = state.smoke;
  call.answer->resolve(record);
}

void command_save(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto owner = args.text("owner");
  if (!owner) return;
  auto version = args.integer("version");
  if (!version) return;
  auto data = args.value("data");
  if (!data) return;

  AppState& state = context.records.state;
  if (*owner != current_owner(state)) return call.answer->reject("account_changed");
  std::lock_guard guard(state.db_lock);
  auto written = store::write_calendar(state.db, *owner, *version, *data);
  if (auto* code = std::get_if<std::string>(&written)) return call.answer->reject(*code);
  call.answer->resolve(std::get<std::int64_t>(written));
}

}  // namespace mirabont
