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

// The server's stalls last until the test ends, so only the client's deadline ends a transfer.
// The head must arrive within that deadline: it is wide, as a TLS handshake under a sanitizer
// on a loaded machine can take seconds. A missing head fails any deadline, so that one is short.
TEST(HttpClientHead, AFailureAfterTheHeadCarriesItsStatus) {
  BackendDouble backend;
  backend.script("GET", "/stall", {.status = 200, .body = "{}", .stall_after_head = std::chrono::minutes(10)});
  backend.script("GET", "/late", {.status = 200, .body = "{}", .hold = true});
  auto stalled = client(std::chrono::seconds(8))->perform({.url = backend.backend_url() + "/stall"});
  EXPECT_FALSE(stalled.ok());
  EXPECT_EQ(stalled.head_status, 200);
  EXPECT_EQ(stalled.failure, platform::HttpFailure::timed_out);
  auto late = client(std::chrono::milliseconds(400))->perform({.url = backend.backend_url() + "/late"});
  EXPECT_FALSE(late.ok());
  EXPECT_FALSE(late.head_status);
  EXPECT_EQ(late.failure, platform::HttpFailure::timed_out);
}

}  // namespace
}  // namespace mirabont::testing
