#pragma once
// The one HTTPS client of the process, over libcurl. It trusts only the root list compiled
// into the program (plus, in test builds, one extra root given as a setting), speaks HTTPS
// only, follows no redirect and gives every request a total deadline that the request may
// replace. The roots are parsed once, into one store that every connection shares.
//
// Every exchange runs on the client's own thread, through one libcurl multi handle, so the
// connection cache (kept connections are reused) is only ever touched by that thread: libcurl
// 7.88 cannot share one between threads, and doing so aborted the process under concurrent
// calls. `perform` hands the request over and waits for its end; any number of threads may
// call it at once. A request's callbacks (`read_body`, `on_head`) run on the client's thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirabont::platform {

struct HttpSettings {
  std::chrono::milliseconds default_deadline{95'000};
  std::string extra_root_pem;  // honoured only in test builds
};

struct HttpResponse {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
  std::string body;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent with Content-Length when `read_body` is not set
  // A streamed body of known length: fill the buffer, answer the bytes written (0 at the end).
  std::function<std::size_t(char* buffer, std::size_t capacity)> read_body;
  std::uint64_t body_length = 0;
  std::optional<std::chrono::milliseconds> deadline;  // replaces the client's default
  std::size_t max_response_bytes = 0;                 // 0: no limit
  // Called once the final response head has arrived (status and headers, no body yet);
  // answering false ends the exchange there: the result holds the head and an empty body, unread.
  std::function<bool(const HttpResponse& head)> on_head;
  // Reserve `max_response_bytes` for the body once the head is accepted, so it grows no more.
  bool reserve_full_body = false;
};

enum class HttpFailure { no_answer, timed_out, too_large, refused_url };

struct HttpResult {
  std::optional<HttpResponse> response;
  HttpFailure failure = HttpFailure::no_answer;
  std::string detail;
  std::optional<long> head_status;  // on failure: the status, when the head had arrived before it
  bool ok() const { return response.has_value(); }
};

class HttpClient {
 public:
  static std::shared_ptr<HttpClient> create(const HttpSettings& settings, std::string& error);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Blocks the calling thread until the exchange ends: a caller that may wait long runs on
  // the task runtime's blocking pool. Refused on the client's own thread (from a callback).
  HttpResult perform(const HttpRequest& request) const;
  const HttpSettings& settings() const { return settings_; }
  // How often the trusted roots were parsed (once for the client's life, on its first TLS
  // connection) and how many TLS connections were given that one store.
  struct TrustFigures {
    std::size_t stores_built = 0;
    std::size_t connections = 0;
  };
  TrustFigures trust_figures() const;
  struct Exchanges;  // the multi handle, its thread and the requests handed to it

 private:
  explicit HttpClient(HttpSettings settings);
  HttpSettings settings_;
  std::unique_ptr<Exchanges> exchanges_;
  bool tls_is_openssl3_ = false;
};

}  // namespace mirabont::platform
