#pragma once
// The credential store: one generic password item per (service, account). The Secret
// Service backend lives beside this interface; `NoCredentialStore` stands for a platform
// without one, where every read finds nothing and every write fails.
#include <memory>
#include <optional>
#include <string>

namespace mirabont::platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The item's password; nullopt when there is no item or it cannot be read.
  virtual std::optional<std::string> read_password(const std::string& service, const std::string& account) = 0;
  virtual bool write_password(const std::string& service, const std::string& account, const std::string& secret) = 0;
  virtual bool delete_item(const std::string& service, const std::string& account) = 0;
};

class NoCredentialStore final : public CredentialStore {
 public:
  std::optional<std::string> read_password(const std::string&, const std::string&) override { return std::nullopt; }
  bool write_password(const std::string&, const std::string&, const std::string&) override { return false; }
  bool delete_item(const std::string&, const std::string&) override { return false; }
};

}  // namespace mirabont::platform
