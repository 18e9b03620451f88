/*
 * Answers HTTPS requests from a table of scripted replies and plays a browser that follows the
 * sign-in redirect. The server's threads call handle(), which records the request and wakes
 * waiters, then picks the scripted answer, the built-in start page or a 404. Test and server
 * threads share the tables, records and release flags under lock_, and changed_ signals new
 * requests and releases. StandInBrowser gets URLs through the platform opener and keeps what the
 * loopback callback replied.
 */
#include "backend_double.h"

#include "auth/random_token.h"
#include "platform/http_client.h"

namespace mirabont::testing {

std::string RecordedRequest::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

BackendDouble::BackendDouble() {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
  server_.server().Get(".*", handler);
  server_.server().Post(".*", handler);
  server_.server().Put(".*", handler);
  server_.server().Delete(".*", handler);
  server_.start();
}

BackendDouble::~BackendDouble() {
  {
    std::lock_guard guard(lock_);
    // Set under the lock so that a handler about to sleep cannot miss the wake-up. server_ is the
    // last member and so is destroyed first, while the lock and tables its handlers use still
    // exist.
    released_ = true;
  }
  changed_.notify_all();
}

void BackendDouble::script(const std::string& method, const std::string& target, ScriptedAnswer answer) {
  std::lock_guard guard(lock_);
  // A script for "GET" and "/wallet" is stored as "GET /api/mirabont/wallet". Scripting the same
  // key again replaces the answer, which serves repeated requests until then.
  answers_[method + " " + kApiPath + target] = std::move(answer);
}

void BackendDouble::script_usage(ScriptedAnswer answer) {
  std::lock_guard guard(lock_);
  answers_[std::string("POST ") + kApiPath + "/usage"] = std::move(answer);
}

std::vector<RecordedRequest> BackendDouble::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

bool BackendDouble::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, limit, [&] { return requests_.size() >= count; });
}

std::optional<StartVisit> BackendDouble::last_start() const {
  std::lock_guard guard(lock_);
  return start_;
}

void BackendDouble::release_held() {
  {
    std::lock_guard guard(lock_);
    held_released_ = true;
  }
  changed_.notify_all();
}

void BackendDouble::pause(std::chrono::milliseconds how_long) const {
  if (how_long.count() <= 0) return;
  std::unique_lock guard(lock_);
  changed_.wait_for(guard, how_long, [&] { return released_; });
}

void BackendDouble::handle(const httplib::Request& req, httplib::Response& res) {
  std::optional<ScriptedAnswer> answer;
  {
    std::lock_guard guard(lock_);
    requests_.push_back({req.method, req.target, req.headers, req.body});
    auto it = answers_.find(req.method + " " + req.target);
    if (it != answers_.end()) answer = it->second;
  }
  changed_.notify_all();

  if (!answer && req.method == "GET" && req.path == std::string(kApiPath) + "/auth/start") {
    StartVisit visit;
    std::string query = req.target.substr(req.target.find('?') + 1);
    // For "port=5000&client_state=ab" the first round ends at 9 and moves to 10; the second ends
    // at the size, 25, and sets at to 26, which stops the loop. Values stay encoded as sent. For a
    // repeated name the map keeps the last value and query_names keeps both entries.
    for (std::size_t at = 0; at <= query.size();) {
      auto amp = std::min(query.find('&', at), query.size());
      std::string pair = query.substr(at, amp - at);
      auto eq = pair.find('=');
      visit.query_names.push_back(pair.substr(0, eq));
      visit.query[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
      at = amp + 1;
    }
    visit.code = auth::random_token();
    res.set_redirect("http://127.0.0.1:" + visit.query["port"] + "/mirabont/callback?state=" +
                     visit.query["client_state"] + "&code=" + visit.code);
    std::lock_guard guard(lock_);
    // Stored before the handler returns and the redirect goes out, so last_start() is filled once
    // the browser has it.
    start_ = visit;
    return;
  }
  if (!answer) {
    res.status = 404;
    res.set_content(R"({"error":"not_found"})", "application/json");
    return;
  }
  if (answer->hold) {
    std::unique_lock guard(lock_);
    // The wait gives up lock_, so other requests can be handled meanwhile. The flag is not reset:
    // after release_held() later held answers pass straight through.
    changed_.wait(guard, [&] { return released_ || held_released_; });
  }
  pause(answer->delay);
  res.status = answer->status;
  for (const auto& [name, value] : answer->headers) res.set_header(name, value);
  if (answer->stall_after_head.count() > 0) {
    auto body = answer->body;
    auto stall = answer->stall_after_head;
    // httplib sends the head with the known length before it asks the provider for data, so the
    // pause at offset 0 falls between head and body. The provider runs after handle() has
    // returned, hence the copies of body and stall.
    res.set_content_provider(body.size(), answer->content_type,
                             [this, body, stall](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) pause(stall);
                               sink.write(body.data() + offset, body.size() - offset);
                               return true;
                             });
  } else {
    res.set_content(answer->body, answer->content_type);
  }
}

StandInBrowser::StandInBrowser(bool follow) : follow_(follow) {
  platform::set_opener_for_tests([this](const std::string& url) {
    std::lock_guard guard(lock_);
    opened_.push_back(url);
    if (follow_) threads_.emplace_back([this, url] { visit(url); });
    return true;
  });
}

StandInBrowser::~StandInBrowser() {
  // The opener is removed first so that no new thread starts while join() collects the old ones.
  platform::set_opener_for_tests(nullptr);
  join();
}

void StandInBrowser::join() {
  std::vector<std::thread> threads;
  {
    std::lock_guard guard(lock_);
    // Taken out under the lock but joined without it: visit() takes lock_ at its end, and joining
    // while holding it would deadlock.
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

std::vector<std::string> StandInBrowser::opened() const {
  std::lock_guard guard(lock_);
  return opened_;
}

std::optional<StandInBrowser::Reply> StandInBrowser::callback_reply() const {
  std::lock_guard guard(lock_);
  return reply_;
}

void StandInBrowser::visit(const std::string& url) {
  // The start page over HTTPS, trusting the test authority; its redirect is not followed.
  platform::HttpSettings settings;
  settings.extra_root_pem = HttpsTestServer::authority_pem();
  std::string error;
  auto client = platform::HttpClient::create(settings, error);
  if (!client) return;
  auto page = client->perform({.url = url});
  if (!page.ok() || page.response->status != 302) return;
  std::string location;
  for (const auto& [name, value] : page.response->headers)
    if (name == "location") location = value;
  // The redirect to the loopback callback, over plain HTTP as a browser would follow it.
  auto cb_after = location.find("://") + 3;
  auto cb_path = location.find('/', cb_after);
  std::string cb_host = location.substr(cb_after, cb_path - cb_after);
  auto cb_colon = cb_host.rfind(':');
  httplib::Client callback(cb_host.substr(0, cb_colon), std::stoi(cb_host.substr(cb_colon + 1)));
  auto answer = callback.Get(location.substr(cb_path));
  std::lock_guard guard(lock_);
  if (answer) reply_ = Reply{answer->status, answer->body};
}

}  // namespace mirabont::testing
