// `load` and `save`: the page's workspace row for the current owner. `load` answers with the
// stored text as it is (the store checks it), inside the boot record written around it here,
// so a workspace of any size goes back to the page without a tree being built; `save` takes
// the workspace as the text it came in and the store writes it without building one either.
#include <mutex>

#include "codecs/strict_json.h"
#include "commands/args.h"
#include "commands/commands.h"
#include "store/calendar_store.h"

namespace mirabont {

void command_load(const CommandContext& context, platform::BridgeCall& call) {
  AppState& state = context.records.state;
  // One copy of the session gives both the owner and the e-mail: a sign-in or sign-out that
  // ends while the row is read cannot pair one account's owner with another's e-mail.
  auto session = current_session(state);
  std::string owner = session ? session->owner : std::string("local");
  std::lock_guard guard(state.db_lock);
  // The boot record's members in byte order, as the writer would put them.
  std::string record = "{\"data\":";
  auto read = store::read_calendar(state.db, owner, record);
  if (auto* code = std::get_if<std::string>(&read)) return call.answer->reject(*code);
  record.append(",\"email\":")
      .append(session && session->email ? write_json(*session->email) : "null")
      .append(",\"owner\":")
      .append(write_json(owner))
      .append(",\"smoke\":")
      .append(state.smoke ? "true" : "false")
      .append(",\"version\":")
      .append(std::to_string(std::get<std::int64_t>(read)))
      .push_back('}');
  call.answer->resolve_text(std::move(record));
}

void command_save(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto owner = args.text("owner");
  if (!owner) return;
  auto version = args.integer("version");
  if (!version) return;
  // The workspace stays the message's text: the store checks it and writes it in its form.
  auto data = args.value_text("data");
  if (!data) return;

  AppState& state = context.records.state;
  if (*owner != current_owner(state)) return call.answer->reject("account_changed");
  std::lock_guard guard(state.db_lock);
  auto written = store::write_calendar(state.db, *owner, *version, *data);
  if (auto* code = std::get_if<std::string>(&written)) return call.answer->reject(*code);
  call.answer->resolve(std::get<std::int64_t>(written));
}

}  // namespace mirabont
