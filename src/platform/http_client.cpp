#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/loaded_library.h"

extern "C" const char mirabont_ca_bundle[];
extern "C" const char mirabont_ca_bundle_end[];

namespace mirabont::platform {

struct HttpClient::Share {
  CURLSH* handle = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];
};

namespace {

// libcurl's entry points, from the library opened on first use (platform/loaded_library.h).
#define MIRABONT_CURL(X) \
  X(curl_, global_init) X(curl_, easy_strerror) X(curl_, easy_init) X(curl_, easy_cleanup) X(curl_, easy_setopt) \
  X(curl_, easy_perform) X(curl_, easy_getinfo) X(curl_, share_init) X(curl_, share_cleanup) X(curl_, share_setopt) \
  X(curl_, slist_append) X(curl_, slist_free_all)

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

std::once_flag g_curl_init;

void share_lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<HttpClient::Share*>(user)->locks[data].lock();
}
void share_unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<HttpClient::Share*>(user)->locks[data].unlock();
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

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)), share_(new Share) {}

HttpClient::~HttpClient() {
  if (share_->handle) libcurl().share_cleanup(share_->handle);
}

std::shared_ptr<HttpClient> HttpClient::create(const HttpSettings& settings, std::string& error) {
  if (!libcurl().loaded) {
    error = "libcurl (libcurl.so.4) cannot be loaded";
    return nullptr;
  }
  CURLcode init = CURLE_OK;
  std::call_once(g_curl_init, [&] { init = libcurl().global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) {
    error = libcurl().easy_strerror(init);
    return nullptr;
  }
  std::shared_ptr<HttpClient> client(new HttpClient(settings));
  client->roots_.assign(mirabont_ca_bundle, mirabont_ca_bundle_end);
#if MIRABONT_TEST_BUILD
  if (!settings.extra_root_pem.empty()) client->roots_ += "\n" + settings.extra_root_pem + "\n";
#endif
  CURLSH* share = libcurl().share_init();
  if (!share) {
    error = "cannot create the connection pool";
    return nullptr;
  }
  client->share_->handle = share;
  libcurl().share_setopt(share, CURLSHOPT_LOCKFUNC, share_lock);
  libcurl().share_setopt(share, CURLSHOPT_UNLOCKFUNC, share_unlock);
  libcurl().share_setopt(share, CURLSHOPT_USERDATA, client->share_.get());
  libcurl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  libcurl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  libcurl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  return client;
}

HttpResult HttpClient::perform(const HttpRequest& request) const {
  HttpResult result;
  if (request.url.rfind("https://", 0) != 0) {
    result.failure = HttpFailure::refused_url;
    result.detail = "only https URLs are fetched";
    return result;
  }
  CURL* curl = libcurl().easy_init();
  if (!curl) {
    result.detail = "cannot create a request";
    return result;
  }
  Transfer transfer{&request, {}, false};
  curl_blob roots{const_cast<char*>(roots_.data()), roots_.size(), CURL_BLOB_NOCOPY};
  auto deadline = request.deadline.value_or(settings_.default_deadline);

  libcurl().easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  libcurl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  libcurl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  libcurl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  libcurl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline.count()));
  libcurl().easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);
  libcurl().easy_setopt(curl, CURLOPT_CAPATH, nullptr);  // the blob replaces the file, not the folder
  libcurl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  libcurl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  libcurl().easy_setopt(curl, CURLOPT_SHARE, share_->handle);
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

  CURLcode code = libcurl().easy_perform(curl);
  if (code == CURLE_OK) {
    libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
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
  libcurl().easy_cleanup(curl);
  return result;
}

}  // namespace mirabont::platform
