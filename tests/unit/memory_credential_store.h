#pragma once
// A credential store in memory for tests, shared between "runs" to play a keychain that
// outlives the process, with switches that make writes or deletes fail.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/credential_store.h"

namespace mirabont::testing {

class MemoryCredentialStore final : public platform::CredentialStore {
 public:
  std::optional<std::string> read_password(const std::string& service, const std::string& account) override {
    std::lock_guard guard(lock_);
    ++reads;
    auto it = items_.find({service, account});
    if (it == items_.end()) return std::nullopt;
    return it->second;
  }
  bool write_password(const std::string& service, const std::string& account, const std::string& secret) override {
    std::lock_guard guard(lock_);
    if (fail_writes) return false;
    items_[{service, account}] = secret;
    return true;
  }
  bool delete_item(const std::string& service, const std::string& account) override {
    std::lock_guard guard(lock_);
    if (fail_deletes) return false;
    return items_.erase({service, account}) > 0;
  }
  // The session's item (service com.mirabont.desktop, account "account").
  std::optional<std::string> item() {
    std::lock_guard guard(lock_);
    auto it = items_.find({"com.mirabont.desktop", "account"});
    if (it == items_.end()) return std::nullopt;
    return it->second;
  }
  void put(const std::string& secret) { write_password("com.mirabont.desktop", "account", secret); }

  bool fail_writes = false;
  bool fail_deletes = false;
  int reads = 0;

 private:
  std::mutex lock_;
  std::map<std::pair<std::string, std::string>, std::string> items_;
};

}  // namespace mirabont::testing
