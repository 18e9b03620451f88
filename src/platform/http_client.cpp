#include "platform/http_client.h"

#include <curl/curl.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "platform/loaded_library.h"
#include "platform/root_store.h"

extern "C" const char mirabont_ca_bundle[];
extern "C" const char mirabont_ca_bundle_end[];

namespace mirabont::platform {

namespace {

// libcurl's entry points, from the library opened on first use (platform/loaded_library.h).
#define MIRABONT_CURL(X) \
  X(curl_, global_init) X(curl_, easy_strerror) X(curl_, easy_init) X(curl_, easy_cleanup) X(curl_, easy_setopt) \
  X(curl_, easy_getinfo) X(curl_, share_init) X(curl_, share_cleanup) X(curl_, share_setopt) X(curl_, slist_append) \
  X(curl_, slist_free_all) X(curl_, multi_init) X(curl_, multi_cleanup) X(curl_, multi_add_handle) \
  X(curl_, multi_remove_handle) X(curl_, multi_perform) X(curl_, multi_poll) X(curl_, multi_wakeup) \
  X(curl_, multi_info_read) X(curl_, version_info)

struct Curl {
  MIRABONT_CURL(MIRABONT_ENTRY_SLOT)
  bool loaded = false;
};

// Every caller comes after `HttpClient::create`, which fails when the library is missing.
const Curl& libcurl() {
  static const Curl table = [] {
    Curl table;
    LoadedLibrary library("libcurl.so.4");
    table.loaded = library.loaded() MIRABONT_CURL(MIRABONT_ENTRY_TAKE);
    return table;
  }();
  return table;
}

// The one entry point taken from libssl, already in the process with libcurl (which uses it).
static_assert(OPENSSL_VERSION_MAJOR == 3, "libssl.so.3 is opened by that name");
#define MIRABONT_SSL(X) X(SSL_CTX_, set1_cert_store)

struct Ssl {
  MIRABONT_SSL(MIRABONT_ENTRY_SLOT)
  bool loaded = false;
};

const Ssl& libssl() {
  static const Ssl table = [] {
    Ssl table;
    LoadedLibrary library("libssl.so.3");
    table.loaded = library.loaded() MIRABONT_SSL(MIRABONT_ENTRY_TAKE);
    return table;
  }();
  return table;
}

// The SSL_CTX libcurl hands its context callback is an OpenSSL 3 one only with that backend.
bool curl_uses_openssl3() {
  const curl_version_info_data* info = libcurl().version_info(CURLVERSION_NOW);
  return info && info->ssl_version && std::string_view(info->ssl_version).starts_with("OpenSSL/3.");
}

std::once_flag g_curl_init;

// One request handed to the client's thread, and how it ended.
// The client's thread adds it, removes it and frees its handle; the caller reads the rest once
// `done` is set.
struct Exchange {
  CURL* easy = nullptr;
  CURLcode code = CURLE_OK;
  long status = 0;
  bool done = false;  // guarded by Exchanges::lock
  std::condition_variable finished;
};

}  // namespace

struct HttpClient::Exchanges {
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;  // TLS sessions, for new connections to a host already met
  std::unique_ptr<RootStore> roots;         // given to every connection's TLS context
  std::atomic<std::size_t> tls_contexts{0};  // how many were given it
  std::mutex share_locks[CURL_LOCK_DATA_LAST];
  std::mutex lock;  // guards `incoming`, `stopping` and every exchange's `done`
  std::vector<Exchange*> incoming;
  bool stopping = false;
  std::thread thread;

  // Ends an exchange on the client's thread: the handle leaves the multi handle and is freed
  // here, so no other thread touches it once it was handed over.
  void finish(Exchange* exchange, CURLcode code, bool added) {
    const Curl& curl = libcurl();
    curl.easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &exchange->status);
    if (added) curl.multi_remove_handle(multi, exchange->easy);
    curl.easy_cleanup(exchange->easy);
    exchange->easy = nullptr;
    std::lock_guard guard(lock);
    exchange->code = code;
    exchange->done = true;
    exchange->finished.notify_one();  // under the lock: the waiter frees the exchange once woken
  }

  // The client's thread: adds what was handed over, drives every transfer and hands each
  // result back as it ends. Wakes for new requests and for libcurl's own timers.
  void run() {
    const Curl& curl = libcurl();
    std::unordered_set<Exchange*> running;
    std::vector<Exchange*> taken;
    for (;;) {
      {
        std::lock_guard guard(lock);
        taken.swap(incoming);
        if (stopping) break;
      }
      for (Exchange* exchange : taken) {
        if (curl.multi_add_handle(multi, exchange->easy) == CURLM_OK) running.insert(exchange);
        else finish(exchange, CURLE_FAILED_INIT, false);
      }
      taken.clear();
      int active = 0;
      curl.multi_perform(multi, &active);
      int left = 0;
      while (CURLMsg* message = curl.multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURLcode code = message->data.result;
        char* owner = nullptr;
        curl.easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* exchange = reinterpret_cast<Exchange*>(owner);
        running.erase(exchange);
        finish(exchange, code, true);  // `message` is gone from here on
      }
      curl.multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // The client is going: what is left ends without an answer.
    for (Exchange* exchange : taken) finish(exchange, CURLE_ABORTED_BY_CALLBACK, false);
    for (Exchange* exchange : running) finish(exchange, CURLE_ABORTED_BY_CALLBACK, true);
  }
};

namespace {

void share_lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<HttpClient::Exchanges*>(user)->share_locks[data].lock();
}
void share_unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<HttpClient::Exchanges*>(user)->share_locks[data].unlock();
}

struct Transfer {
  const HttpRequest* request;
  HttpResponse response;
  bool too_large = false;
  bool in_head = false;    // between a status line and the blank line that ends its head
  bool head_done = false;  // a final (non-1xx) head has arrived
  bool stopped = false;    // the caller's head check ended the exchange
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->request->max_response_bytes && t->response.body.size() + n > t->request->max_response_bytes) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->response.body.append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {  // a new head (after 100 Continue)
    t->response.headers.clear();
    auto space = line.find(' ');
    t->response.status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    t->in_head = true;
    return n;
  }
  if (!t->in_head) return n;  // trailer fields after a chunked body are not part of the head
  if (line == "\r\n" || line == "\n") {
    t->in_head = false;
    if (t->response.status < 200) return n;  // an interim head; the final one follows
    t->head_done = true;
    if (t->request->on_head && !t->request->on_head(t->response)) {
      t->stopped = true;
      return 0;  // aborts the transfer before any body byte is taken
    }
    if (t->request->reserve_full_body) t->response.body.reserve(t->request->max_response_bytes);
    return n;
  }
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    auto first = value.find_first_not_of(" \t");
    auto last = value.find_last_not_of(" \t\r\n");
    value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    t->response.headers.emplace_back(std::move(name), std::move(value));
  }
  return n;
}

size_t on_read(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return t->request->read_body(buffer, size * count);
}

// A new connection's TLS context takes the client's one root store in place of the one
// libcurl made for it. libcurl 7.88 fills the context's store after this call (with what it
// was given: nothing, as no file, folder or text of roots is set) and sets on it the flags
// RootStore sets already; a root option given to libcurl would load into the shared store.
CURLcode on_tls_context(CURL*, void* context, void* user) {
  auto* exchanges = static_cast<HttpClient::Exchanges*>(user);
  X509_STORE* store = exchanges->roots->get();
  if (!store) return CURLE_SSL_CACERT_BADFILE;
  libssl().set1_cert_store(static_cast<SSL_CTX*>(context), store);
  exchanges->tls_contexts.fetch_add(1);
  return CURLE_OK;
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)), exchanges_(new Exchanges) {}

HttpClient::~HttpClient() {
  if (exchanges_->thread.joinable()) {
    {
      std::lock_guard guard(exchanges_->lock);
      exchanges_->stopping = true;
    }
    libcurl().multi_wakeup(exchanges_->multi);
    exchanges_->thread.join();
  }
  if (exchanges_->multi) libcurl().multi_cleanup(exchanges_->multi);
  if (exchanges_->share) libcurl().share_cleanup(exchanges_->share);
}

std::shared_ptr<HttpClient> HttpClient::create(const HttpSettings& settings, std::string& error) {
  if (!libcurl().loaded) {
    error = "libcurl (libcurl.so.4) cannot be loaded";
    return nullptr;
  }
  if (!libssl().loaded) {
    error = "libssl (libssl.so.3) cannot be loaded";
    return nullptr;
  }
  CURLcode init = CURLE_OK;
  std::call_once(g_curl_init, [&] { init = libcurl().global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) {
    error = libcurl().easy_strerror(init);
    return nullptr;
  }
  std::shared_ptr<HttpClient> client(new HttpClient(settings));
  Exchanges& exchanges = *client->exchanges_;
  std::string extra_root;
#if MIRABONT_TEST_BUILD
  extra_root = settings.extra_root_pem;
#endif
  exchanges.roots = std::make_unique<RootStore>(
      std::string_view(mirabont_ca_bundle, mirabont_ca_bundle_end - mirabont_ca_bundle), std::move(extra_root));
  client->tls_is_openssl3_ = curl_uses_openssl3();
  exchanges.share = libcurl().share_init();
  exchanges.multi = libcurl().multi_init();
  if (!exchanges.share || !exchanges.multi) {
    error = "cannot create the connection pool";
    return nullptr;
  }
  libcurl().share_setopt(exchanges.share, CURLSHOPT_LOCKFUNC, share_lock);
  libcurl().share_setopt(exchanges.share, CURLSHOPT_UNLOCKFUNC, share_unlock);
  libcurl().share_setopt(exchanges.share, CURLSHOPT_USERDATA, &exchanges);
  libcurl().share_setopt(exchanges.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  try {
    exchanges.thread = std::thread([&exchanges] { exchanges.run(); });
  } catch (const std::system_error& e) {
    error = std::string("cannot start the HTTP thread: ") + e.what();
    return nullptr;
  }
  return client;
}

HttpClient::TrustFigures HttpClient::trust_figures() const {
  return {exchanges_->roots->builds(), exchanges_->tls_contexts.load()};
}

HttpResult HttpClient::perform(const HttpRequest& request) const {
  HttpResult result;
  if (request.url.rfind("https://", 0) != 0) {
    result.failure = HttpFailure::refused_url;
    result.detail = "only https URLs are fetched";
    return result;
  }
  if (std::this_thread::get_id() == exchanges_->thread.get_id()) {
    result.detail = "a request cannot wait on the client's own thread";
    return result;
  }
  if (!tls_is_openssl3_) {
    result.detail = "libcurl does not use OpenSSL 3, whose root store the client shares";
    return result;
  }
  CURL* curl = libcurl().easy_init();
  if (!curl) {
    result.detail = "cannot create a request";
    return result;
  }
  Transfer transfer{&request, {}, false};
  auto deadline = request.deadline.value_or(settings_.default_deadline);

  libcurl().easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  libcurl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  libcurl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  libcurl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  libcurl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline.count()));
  // No roots for libcurl to load (neither the system's file nor its folder), and no store of
  // its own kept across connections: on_tls_context gives every one the client's store.
  libcurl().easy_setopt(curl, CURLOPT_CAINFO, nullptr);
  libcurl().easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  libcurl().easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  if (libcurl().easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, on_tls_context) != CURLE_OK ||
      libcurl().easy_setopt(curl, CURLOPT_SSL_CTX_DATA, exchanges_.get()) != CURLE_OK) {
    libcurl().easy_cleanup(curl);
    result.detail = "libcurl takes no TLS context callback";
    return result;
  }
  libcurl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  libcurl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  libcurl().easy_setopt(curl, CURLOPT_SHARE, exchanges_->share);
  libcurl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  libcurl().easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  libcurl().easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  libcurl().easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  libcurl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());

  curl_slist* headers = libcurl().slist_append(nullptr, "Expect:");
  for (const auto& [name, value] : request.headers) headers = libcurl().slist_append(headers, (name + ": " + value).c_str());
  libcurl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  bool has_body = request.read_body || !request.body.empty() || request.method == "POST" || request.method == "PUT";
  if (request.read_body) {
    libcurl().easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    libcurl().easy_setopt(curl, CURLOPT_READFUNCTION, on_read);
    libcurl().easy_setopt(curl, CURLOPT_READDATA, &transfer);
    libcurl().easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body_length));
    libcurl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (has_body) {
    libcurl().easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    libcurl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }

  Exchange exchange;
  exchange.easy = curl;
  libcurl().easy_setopt(curl, CURLOPT_PRIVATE, &exchange);
  bool handed_over = false;
  {
    std::lock_guard guard(exchanges_->lock);
    if (!exchanges_->stopping) {
      exchanges_->incoming.push_back(&exchange);
      handed_over = true;
    }
  }
  if (handed_over) {
    libcurl().multi_wakeup(exchanges_->multi);
    std::unique_lock guard(exchanges_->lock);
    exchange.finished.wait(guard, [&] { return exchange.done; });
  } else {
    libcurl().easy_cleanup(curl);
    exchange.code = CURLE_ABORTED_BY_CALLBACK;
  }
  CURLcode code = exchange.code;
  if (code == CURLE_OK) {
    transfer.response.status = exchange.status;
    result.response = std::move(transfer.response);
  } else if (transfer.too_large) {
    result.failure = HttpFailure::too_large;
    result.detail = "answer larger than allowed";
  } else if (transfer.stopped) {
    result.response = std::move(transfer.response);  // the head only; the body was never read
  } else {
    result.failure = code == CURLE_OPERATION_TIMEDOUT ? HttpFailure::timed_out : HttpFailure::no_answer;
    result.detail = libcurl().easy_strerror(code);
  }
  if (!result.response && transfer.head_done) result.head_status = transfer.response.status;
  libcurl().slist_free_all(headers);
  return result;
}

}  // namespace mirabont::platform
