#pragma once
// The roots an HTTPS client trusts, parsed once into one OpenSSL certificate store that every
// connection shares (reference counted). Handing libcurl the root list as text made each new
// connection parse it again, about 1 MB of certificates per connection held.
#include <openssl/types.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace mirabont::platform {

class RootStore {
 public:
  // `builtin` and `extra` are PEM texts; `extra` may be empty. Nothing is parsed yet.
  RootStore(std::string_view builtin, std::string extra);
  ~RootStore();
  RootStore(const RootStore&) = delete;
  RootStore& operator=(const RootStore&) = delete;

  // The store, parsed on the first call; null when a text does not parse or holds no
  // certificate (then every call answers null: nothing is trusted). The caller takes no
  // reference: SSL_CTX_set1_cert_store takes its own.
  X509_STORE* get();
  std::size_t builds() const { return builds_.load(); }

 private:
  std::string_view builtin_;
  std::string extra_;
  std::once_flag once_;
  X509_STORE* store_ = nullptr;
  std::atomic<std::size_t> builds_{0};
};

}  // namespace mirabont::platform
