/*
 * Keeps the session in three places in a fixed order: the credential store, the in-memory slot,
 * then the `vault` preference in the database. Without a credential store, or when its call
 * reports failure, the session is still held in memory; the return value and the preference record
 * the difference.
 */
#include "backend/keychain.h"

#include <mutex>

namespace mirabont {

std::optional<std::string> KeychainEntry::get_password() const {
  return store_->read_password(kKeychainService, kKeychainAccount);
}
bool KeychainEntry::set_password(const std::string& text) const {
  return store_->write_password(kKeychainService, kKeychainAccount, text);
}
bool KeychainEntry::delete_credential() const { return store_->delete_item(kKeychainService, kKeychainAccount); }

std::variant<KeychainEntry, std::string> keychain_entry(const AppState& state) {
  if (!state.credentials) return std::string("vault");
  return KeychainEntry(state.credentials);
}

bool store_session(AppState& state, const std::optional<Session>& session) {
  bool persistent = false;
  auto entry = keychain_entry(state);
  if (auto* handle = std::get_if<KeychainEntry>(&entry))
    persistent = session ? handle->set_password(write_session_json(*session)) : handle->delete_credential();

  bool holds_session;
  {
    std::lock_guard guard(state.session_lock);
    state.session = session;
  }
  {
    std::lock_guard guard(state.session_lock);
    holds_session = state.session.has_value();
  }
  // Signing out writes "no" even when the deletion succeeded: `persistent` is then true, but no
  // session is held.
  const char* vault = persistent && holds_session ? "yes" : "no";

  std::lock_guard guard(state.db_lock);
  sqlite3_stmt* statement = nullptr;
  // SQLITE_STATIC makes no copy of the text; that works because `vault` points at a literal.
  bool written = sqlite3_prepare_v2(state.db, "INSERT OR REPLACE INTO preferences VALUES('vault',?)", -1, &statement,
                                    nullptr) == SQLITE_OK &&
                 sqlite3_bind_text(statement, 1, vault, -1, SQLITE_STATIC) == SQLITE_OK &&
                 sqlite3_step(statement) == SQLITE_DONE;
  // Also reached after a failed prepare, where the statement is null and finalizing does nothing.
  sqlite3_finalize(statement);
  if (!written) persistent = false;
  return persistent;
}

}  // namespace mirabont
