#pragma once
// The session's keychain item and `store_session`, the one writer of the held session, the
// item and the `vault` preference after start-up. The keychain is called with no lock held;
// the session lock and the database lock are taken one after the other, never together.
#include <optional>
#include <string>
#include <variant>

#include "main/app_state.h"

namespace mirabont {

inline constexpr const char* kKeychainService = "com.mirabont.desktop";
inline constexpr const char* kKeychainAccount = "account";

// The entry for (service, account). Making it touches nothing; only its operations do.
class KeychainEntry {
 public:
  explicit KeychainEntry(std::shared_ptr<platform::CredentialStore> store) : store_(std::move(store)) {}
  std::optional<std::string> get_password() const;
  bool set_password(const std::string& text) const;
  bool delete_credential() const;

 private:
  std::shared_ptr<platform::CredentialStore> store_;
};

// The entry, or the code "vault" when there is no credential store to make it in.
std::variant<KeychainEntry, std::string> keychain_entry(const AppState& state);

// Keeps the session (or none) in the keychain, the held slot and `vault`. True only when
// both the keychain operation and the `vault` write succeeded.
bool store_session(AppState& state, const std::optional<Session>& session);

}  // namespace mirabont
