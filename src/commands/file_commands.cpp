// `local_data`, `save_backup` and `save_note_package`: the signed-out workspace for the page,
// and the page's backups and note packages written into the download folder.
#include <mutex>

#include "codecs/base64_strict.h"
#include "commands/args.h"
#include "commands/commands.h"
#include "commands/download_file.h"
#include "store/calendar_store.h"

namespace mirabont {
namespace {

constexpr std::size_t kMaxBackupBytes = 67'108'864;
// Base64 spends four characters on three bytes, so a package of 67,108,864 bytes takes 89,478,488
// characters. Text at this limit could decode to 67,500,000 bytes, which is why the decoded size
// has its own bound.
constexpr std::size_t kMaxPackageText = 90'000'000;
constexpr std::size_t kMaxPackageBytes = 67'108'864;
// An archive with no entries begins with a different ZIP signature and so is refused.
constexpr std::string_view kZipLocalHeader("PK\x03\x04", 4);

void answer_saved(platform::BridgeCall& call, const SavedFile& saved) {
  if (!saved.error.empty()) return call.answer->reject(saved.error);
  call.answer->resolve(saved.name);
}

}  // namespace

void command_local_data(const CommandContext& context, platform::BridgeCall& call) {
  AppState& state = context.records.state;
  std::string text;
  std::variant<std::int64_t, std::string> read;
  {
    // The lock covers the read alone; answering happens after its release, so other users of the
    // database do not wait for it.
    std::lock_guard guard(state.db_lock);
    read = store::read_calendar(state.db, "local", text);
  }
  if (auto* code = std::get_if<std::string>(&read)) return call.answer->reject(*code);
  call.answer->resolve_text(std::move(text));
}

void command_save_backup(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto owner = args.text("owner");
  if (!owner) return;
  auto data = args.text("data");
  if (!data) return;
  // The owner named by the page must still be the current one, so data from before an account
  // change is not written out.
  if (*owner != current_owner(context.records.state) || data->size() > kMaxBackupBytes)
    return call.answer->reject("invalid_backup");
  answer_saved(call, save_to_downloads(*data, "json"));
}

void command_save_note_package(const CommandContext& context, platform::BridgeCall& call) {
  Args args(call);
  auto owner = args.text("owner");
  if (!owner) return;
  auto data = args.text("data");
  if (!data) return;
  // Testing the text's length before decoding bounds the memory the decoder can be asked for.
  if (*owner != current_owner(context.records.state) || data->size() > kMaxPackageText)
    return call.answer->reject("invalid_backup");
  auto archive = decode_base64_strict(*data);
  // The null test must stay first, as the other two look inside the decoded bytes.
  if (!archive || archive->size() > kMaxPackageBytes || !archive->starts_with(kZipLocalHeader))
    return call.answer->reject("invalid_backup");
  data.reset();  // the text is no longer needed; keep at most one large copy from here on
  answer_saved(call, save_to_downloads(*archive, "mirnote"));
}

}  // namespace mirabont
