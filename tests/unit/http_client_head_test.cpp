// What the HTTP client tells about the answer's head: a transfer stopped once the head is in
// (the body never read), and a failure after the head told apart from one before it.
#include <gtest/gtest.h>

#include "backend_double.h"
#include "platform/http_client.h"

namespace mirabont::testing {
namespace {

std::shared_ptr<platform::HttpClient> client(std::chrono::milliseconds deadline) {
  platform::HttpSettings settings;
  settings.extra_root_pem = HttpsTestServer::authority_pem();
  settings.default_deadline = deadline;
  std::string error;
  return platform::HttpClient::create(settings, error);
}

TEST(HttpClientHead, StoppingAfterTheHeadKeepsStatusAndHeadersUnread) {
  BackendDouble backend;
  backend.script("GET", "/h", {.status = 402, .body = "a body that is never read", .headers = {{"X-Mark", "m"}},
                               .stall_after_head = std::chrono::seconds(30)});
  std::vector<long> seen;
  platform::HttpRequest request{.url = backend.backend_url() + "/h"};
  request.on_head = [&](const platform::HttpResponse& head) {
    seen.push_back(head.status);
    return false;
  };
  auto result = client(std::chrono::seconds(20))->perform(request);
  ASSERT_TRUE(result.ok()) << result.detail;
  EXPECT_EQ(result.response->status, 402);
  EXPECT_EQ(result.response->body, "");
  bool marked = false;
  for (const auto& [name, value] : result.response->headers) marked |= name == "x-mark" && value == "m";
  EXPECT_TRUE(marked);
  EXPECT_EQ(seen, std::vector<long>{402});
}

TEST(HttpClientHead, AFailureAfterTheHeadCarriesItsStatus) {
  BackendDouble backend;
  backend.script("GET", "/stall", {.status = 200, .body = "{}", .stall_after_head = std::chrono::seconds(5)});
  backend.script("GET", "/late", {.status = 200, .body = "{}", .delay = std::chrono::seconds(5)});
  auto quick = client(std::chrono::milliseconds(400));
  auto stalled = quick->perform({.url = backend.backend_url() + "/stall"});
  EXPECT_FALSE(stalled.ok());
  EXPECT_EQ(stalled.head_status, 200);
  auto late = quick->perform({.url = backend.backend_url() + "/late"});
  EXPECT_FALSE(late.ok());
  EXPECT_FALSE(late.head_status);
  EXPECT_EQ(late.failure, platform::HttpFailure::timed_out);
}

}  // namespace
}  // namespace mirabont::testing
