#pragma once
// The credential store over the Secret Service (the desktop keyring) through libsecret.
// Each call opens its own service connection on a private main context and waits for the
// asynchronous answer for at most `limit`, then cancels: a locked keyring may answer with an
// unlock prompt, and nobody may be there to see it, so no call can hang. Items are generic
// passwords identified by the attributes "service" and "account" in the default collection.
#include <chrono>

#include "platform/credential_store.h"

namespace mirabont::platform {

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds limit = std::chrono::seconds(30)) : limit_(limit) {}
  std::optional<std::string> read_password(const std::string& service, const std::string& account) override;
  bool write_password(const std::string& service, const std::string& account, const std::string& secret) override;
  bool delete_item(const std::string& service, const std::string& account) override;

 private:
  std::chrono::milliseconds limit_;
};

}  // namespace mirabont::platform
