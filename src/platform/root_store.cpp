#include "platform/root_store.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include <utility>

namespace mirabont::platform {

namespace {

// Adds every certificate (and revocation list) of a PEM text; false when the text does not
// parse. Counts the certificates added in `added`.
bool add_pem(X509_STORE* store, std::string_view pem, std::size_t& added) {
  if (pem.empty()) return true;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return false;
  STACK_OF(X509_INFO)* items = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!items) return false;
  bool ok = true;
  for (int i = 0; ok && i < sk_X509_INFO_num(items); ++i) {
    X509_INFO* item = sk_X509_INFO_value(items, i);
    if (item->x509) {
      ok = X509_STORE_add_cert(store, item->x509) == 1;
      added += ok;
    }
    if (ok && item->crl) ok = X509_STORE_add_crl(store, item->crl) == 1;
  }
  sk_X509_INFO_pop_free(items, X509_INFO_free);
  return ok;
}

}  // namespace

RootStore::RootStore(std::string_view builtin, std::string extra) : builtin_(builtin), extra_(std::move(extra)) {}

RootStore::~RootStore() { X509_STORE_free(store_); }

X509_STORE* RootStore::get() {
  std::call_once(once_, [this] {
    builds_.fetch_add(1);
    X509_STORE* store = X509_STORE_new();
    if (!store) return;
    std::size_t added = 0;
    if (!add_pem(store, builtin_, added) || !add_pem(store, extra_, added) || added == 0) {
      X509_STORE_free(store);
      return;
    }
    // The flags libcurl sets on a store it fills itself: chains are built from trusted
    // issuers first, and a listed intermediate is an anchor as a listed root is.
    X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    store_ = store;
  });
  return store_;
}

}  // namespace mirabont::platform
