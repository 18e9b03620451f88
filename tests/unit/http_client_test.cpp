// The HTTPS client against a real loopback server: trust, redirects, deadlines, bodies.
#include <gtest/gtest.h>

#include "https_test_server.h"
#include "platform/http_client.h"

namespace mirabont::testing {
namespace {

using platform::HttpClient;
using platform::HttpFailure;
using platform::HttpRequest;
using platform::HttpSettings;

// `pem` is added to the built-in roots, so an empty string leaves those alone. The long default
// deadline keeps a slow machine from failing tests that are not about time. EXPECT_TRUE does not
// stop the test, so a failed creation is noted and a null client returned.
std::shared_ptr<HttpClient> client_trusting(const std::string& pem, std::chrono::milliseconds deadline = std::chrono::seconds(95)) {
  HttpSettings settings;
  settings.extra_root_pem = pem;
  settings.default_deadline = deadline;
  std::string error;
  auto client = HttpClient::create(settings, error);
  EXPECT_TRUE(client) << error;
  return client;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"hi\":1}", "application/json");
    });
    server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/hello");
    });
    // 1.5 seconds lies well between the 300 ms client deadline and the 60 s request deadline that
    // the deadline test uses.
    server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    // Answers with the Content-Length header as received and then the body, so a test sees both:
    // "abc" comes back as "3:abc".
    server.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Length") + ":" + req.body, "text/plain");
    });
    server.start();
  }
  HttpsTestServer server;
};

TEST_F(HttpClientTest, TrustsOnlyTheCompiledInRootsAndTheTestRoot) {
  auto trusted = client_trusting(HttpsTestServer::authority_pem());
  auto ok = trusted->perform({.url = server.base_url() + "/hello"});
  ASSERT_TRUE(ok.ok()) << ok.detail;
  EXPECT_EQ(ok.response->status, 200);
  EXPECT_EQ(ok.response->body, "{\"hi\":1}");

  // With the built-in roots alone, or with an unrelated authority added, the handshake fails. That
  // counts as no answer, not as an answer with an error status.
  for (const std::string& pem : {std::string(), HttpsTestServer::stranger_pem()}) {
    auto refused = client_trusting(pem)->perform({.url = server.base_url() + "/hello"});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure, HttpFailure::no_answer);
  }
}

TEST_F(HttpClientTest, RedirectComesBackAsItsOwnStatus) {
  auto result = client_trusting(HttpsTestServer::authority_pem())->perform({.url = server.base_url() + "/moved"});
  // ok() means that an answer arrived, whatever its status; following the redirect would have
  // shown 200 from /hello.
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.response->status, 302);
}

TEST_F(HttpClientTest, DeadlineOfTheClientOrOfTheRequest) {
  auto client = client_trusting(HttpsTestServer::authority_pem(), std::chrono::milliseconds(300));
  auto late = client->perform({.url = server.base_url() + "/slow"});
  EXPECT_FALSE(late.ok());
  EXPECT_EQ(late.failure, HttpFailure::timed_out);
  HttpRequest patient{.url = server.base_url() + "/slow"};
  // The request's own deadline replaces the client's for this request, so the same client now
  // waits long enough.
  patient.deadline = std::chrono::seconds(60);
  EXPECT_TRUE(client->perform(patient).ok());
}

TEST_F(HttpClientTest, BodiesGoWithTheirLength) {
  auto client = client_trusting(HttpsTestServer::authority_pem());
  HttpRequest plain{.method = "POST", .url = server.base_url() + "/echo", .body = "abc"};
  EXPECT_EQ(client->perform(plain).response->body, "3:abc");

  std::string streamed(100000, 'x');
  size_t sent = 0;
  HttpRequest chunked{.method = "POST", .url = server.base_url() + "/echo"};
  // The length is announced before the body is read, and the callback must deliver just that many
  // bytes. Despite the variable's name, the body goes out with a Content-Length, as the echo
  // shows.
  chunked.body_length = streamed.size();
  // May be called many times: each call copies what fits, moves `sent` on and returns the count,
  // which is 0 once all is sent. `sent` is held by reference and not reset, so the request serves
  // for one exchange.
  chunked.read_body = [&](char* buffer, size_t capacity) {
    size_t n = std::min(capacity, streamed.size() - sent);
    std::memcpy(buffer, streamed.data() + sent, n);
    sent += n;
    return n;
  };
  auto result = client->perform(chunked);
  ASSERT_TRUE(result.ok()) << result.detail;
  EXPECT_EQ(result.response->body, "100000:" + streamed);
}

TEST_F(HttpClientTest, HeadCheckSeesTheFinalHeadAndMayEndTheExchange) {
  auto client = client_trusting(HttpsTestServer::authority_pem());
  std::vector<long> heads;
  std::string length;
  HttpRequest request{.url = server.base_url() + "/hello"};
  request.on_head = [&](const platform::HttpResponse& head) {
    heads.push_back(head.status);
    for (const auto& [name, value] : head.headers)
      if (name == "content-length") length = value;
    // False ends the exchange after the head, yet the result still counts as ok, with the status
    // kept and the body empty.
    return false;
  };
  auto stopped = client->perform(request);
  ASSERT_TRUE(stopped.ok()) << stopped.detail;
  EXPECT_EQ(stopped.response->status, 200);
  EXPECT_EQ(stopped.response->body, "") << "the body is never read";
  EXPECT_EQ(heads, std::vector<long>{200});
  // {"hi":1} is 8 bytes: the head tells the length of a body that was not read.
  EXPECT_EQ(length, "8");

  // Returning true lets the same request go on to read its body.
  request.on_head = [&](const platform::HttpResponse& head) { return head.status == 200; };
  auto read = client->perform(request);
  ASSERT_TRUE(read.ok()) << read.detail;
  EXPECT_EQ(read.response->body, "{\"hi\":1}");
}

TEST(HttpClientUrls, PlainHttpIsRefusedBeforeAnyTraffic) {
  auto result = client_trusting("")->perform({.url = "http://127.0.0.1:9/"});
  // A connection attempt that failed would give another failure, so refused_url shows that the
  // scheme was checked first.
  EXPECT_EQ(result.failure, HttpFailure::refused_url);
}

}  // namespace
}  // namespace mirabont::testing
