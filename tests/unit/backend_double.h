#pragma once
// A stand-in for the backend service and the usage endpoint on 127.0.0.1 over HTTPS (the
// test authority of HttpsTestServer). Every request is recorded; answers are scripted per
// method and path, with delays before the head and stalls after it. "/auth/start" plays
// the sign-in start page: it sends the browser on to the loopback callback with the client
// state and a fresh code. StandInBrowser plays the browser for the platform opener.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "platform/browser.h"

namespace mirabont::testing {

struct ScriptedAnswer {
  int status = 200;
  std::string body = "{}";
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};             // before the head is sent
  std::chrono::milliseconds stall_after_head{0};  // head sent, body withheld this long
  bool hold = false;                              // no head until release_held()
};

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  httplib::Headers headers;
  std::string body;
  std::string header(const std::string& name) const;  // "" when missing
  bool has_header(const std::string& name) const { return headers.count(name) > 0; }
};

// What the start page saw and answered.
struct StartVisit {
  std::map<std::string, std::string> query;
  std::vector<std::string> query_names;  // in the order sent
  std::string code;                      // the code it handed out
};

class BackendDouble {
 public:
  static constexpr const char* kApiPath = "/api/mirabont";

  BackendDouble();
  ~BackendDouble();

  // Answers for METHOD and the target under the backend path (or the usage URL's path),
  // query included, e.g. ("GET", "/catalog?periods=all"). Unscripted targets get 404.
  void script(const std::string& method, const std::string& target, ScriptedAnswer answer);
  void script_usage(ScriptedAnswer answer);

  std::vector<RecordedRequest> requests() const;
  // Waits until `count` requests were recorded; false after `limit` (a guard against a hang).
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;
  std::optional<StartVisit> last_start() const;
  void release_held();

  std::string backend_url() const { return server_.base_url() + kApiPath; }
  std::string usage_url() const { return server_.base_url() + kApiPath + std::string("/usage"); }
  std::string origin() const { return server_.base_url(); }

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  void pause(std::chrono::milliseconds how_long) const;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool released_ = false;  // ends every pause (at the end of the test)
  bool held_released_ = false;
  std::map<std::string, ScriptedAnswer> answers_;
  std::vector<RecordedRequest> requests_;
  std::optional<StartVisit> start_;
  HttpsTestServer server_;
};

// Plays the user's browser: opens what it is given on a thread of its own (as xdg-open
// returns at once), follows the start page's redirect to the loopback callback over plain
// HTTP and keeps what the callback answered. Installs itself as the platform's opener.
class StandInBrowser {
 public:
  explicit StandInBrowser(bool follow = true);
  ~StandInBrowser();

  std::vector<std::string> opened() const;
  struct Reply {
    int status = 0;
    std::string body;
  };
  std::optional<Reply> callback_reply() const;
  void join();

 private:
  void visit(const std::string& url);

  bool follow_;
  mutable std::mutex lock_;
  std::vector<std::string> opened_;
  std::optional<Reply> reply_;
  std::vector<std::thread> threads_;
};

}  // namespace mirabont::testing
