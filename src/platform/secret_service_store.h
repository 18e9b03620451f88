#pragma once
// The credential store over the Secret Service (the desktop keyring) through libsecret.
// Each call opens its own service connection on a private main context and waits for the
// asynchronous answer for at most a time limit, then cancels: a locked keyring may answer a
// write with an unlock prompt, and nobody may be there to see it, so no call can hang. Reads
// never prompt (a locked keyring just finds nothing) and get a shorter limit, since the
// start-up restore waits on the main thread. Items are generic
// passwords identified by the attributes "service" and "account" in the default collection.
#include <algorithm>
#include <chrono>

#include "platform/credential_store.h"

namespace mirabont::platform {

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds limit = std::chrono::seconds(30),
                              std::chrono::milliseconds read_limit = std::chrono::seconds(5))
      : limit_(limit), read_limit_(std::min(limit, read_limit)) {}
  std::optional<std::string> read_password(const std::string& service, const std::string& account) override;
  bool write_password(const std::string& service, const std::string& account, const std::string& secret) override;
  bool delete_item(const std::string& service, const std::string& account) override;

 private:
  std::chrono::milliseconds limit_;
  std::chrono::milliseconds read_limit_;
};

}  // namespace mirabont::platform
