#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

extern "C" const char mirabont_ca_bundle[];
extern "C" const char mirabont_ca_bundle_end[];

namespace mirabont::platform {

struct HttpClient::Share {
  CURLSH* handle = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];
};

namespace {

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
  if (share_->handle) curl_share_cleanup(share_->handle);
}

std::shared_ptr<HttpClient> HttpClient::create(const HttpSettings& settings, std::string& error) {
  CURLcode init = CURLE_OK;
  std::call_once(g_curl_init, [&] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) {
    error = curl_easy_strerror(init);
    return nullptr;
  }
  std::shared_ptr<HttpClient> client(new HttpClient(settings));
  client->roots_.assign(mirabont_ca_bundle, mirabont_ca_bundle_end);
#if MIRABONT_TEST_BUILD
  if (!settings.extra_root_pem.empty()) client->roots_ += "\n" + settings.extra_root_pem + "\n";
#endif
  CURLSH* share = curl_share_init();
  if (!share) {
    error = "cannot create the connection pool";
    return nullptr;
  }
  client->share_->handle = share;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, share_lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, share_unlock);
  curl_share_setopt(share, CURLSHOPT_USERDATA, client->share_.get());
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  return client;
}

HttpResult HttpClient::perform(const HttpRequest& request) const {
  HttpResult result;
  if (request.url.rfind("https://", 0) != 0) {
    result.failure = HttpFailure::refused_url;
    result.detail = "only https URLs are fetched";
    return result;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.detail = "cannot create a request";
    return result;
  }
  Transfer transfer{&request, {}, false};
  curl_blob roots{const_cast<char*>(roots_.data()), roots_.size(), CURL_BLOB_NOCOPY};
  auto deadline = request.deadline.value_or(settings_.default_deadline);

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline.count()));
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);  // the blob replaces the file, not the folder
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SHARE, share_->handle);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());

  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  bool has_body = request.read_body || !request.body.empty() || request.method == "POST" || request.method == "PUT";
  if (request.read_body) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, on_read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body_length));
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (has_body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }

  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    result.response = std::move(transfer.response);
  } else if (transfer.too_large) {
    result.failure = HttpFailure::too_large;
    result.detail = "answer larger than allowed";
  } else if (transfer.stopped) {
    result.response = std::move(transfer.response);  // the head only; the body was never read
  } else {
    result.failure = code == CURLE_OPERATION_TIMEDOUT ? HttpFailure::timed_out : HttpFailure::no_answer;
    result.detail = curl_easy_strerror(code);
  }
  if (!result.response && transfer.head_done) result.head_status = transfer.response.status;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace mirabont::platform
