// The HTTPS client's trusted roots: parsed once into one store that every connection shares,
// however many connections are held open, and still the only trust there is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <thread>
#include <vector>

#include "https_test_server.h"
#include "platform/http_client.h"
#include "silent_server.h"

namespace mirabont::testing {
namespace {

using platform::HttpClient;

std::shared_ptr<HttpClient> client_trusting(const std::string& pem) {
  platform::HttpSettings settings;
  settings.extra_root_pem = pem;
  std::string error;
  auto client = HttpClient::create(settings, error);
  EXPECT_TRUE(client) << error;
  return client;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kAllocationCost = 4;  // red zones and shadow memory around every block
#else
constexpr std::size_t kAllocationCost = 1;
#endif

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Waits for `ready`, polling; false after two minutes (a guard against a hang, not a measure).
template <typename Ready>
bool eventually(Ready ready) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class HttpClientRoots : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hi", "text/plain");
    });
    server.start();
  }
  HttpsTestServer server;
};

// A host that takes connections and never answers holds each one in its TLS handshake, with
// its context made. Parsed per connection, the roots cost more than 1 MB each: 200 held grew
// the process by some 285 MB.
TEST_F(HttpClientRoots, HeldConnectionsShareTheOneStoreParsedForTheClientsLife) {
  SilentServer silent;
  auto client = client_trusting(HttpsTestServer::authority_pem());
  EXPECT_EQ(client->trust_figures().stores_built, 0u) << "nothing is parsed before a connection needs it";
  ASSERT_TRUE(client->perform({.url = server.base_url() + "/hello"}).ok());
  ASSERT_EQ(client->trust_figures().stores_built, 1u);

  // The callers' threads are there before the measure starts: only the connections count.
  constexpr std::size_t kHeld = 200;
  std::latch started(kHeld), go(1);
  std::atomic<std::size_t> answered{0};
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < kHeld; ++i)
    callers.emplace_back([&] {
      started.count_down();
      go.wait();
      if (client->perform({.url = silent.base_url() + "/held"}).ok()) ++answered;
    });
  started.wait();
  const std::size_t before = resident_bytes();
  go.count_down();
  bool all_held = eventually([&] { return client->trust_figures().connections >= kHeld + 1; });
  const std::size_t after = resident_bytes();
  silent.hang_up();
  for (auto& caller : callers) caller.join();

  ASSERT_TRUE(all_held) << client->trust_figures().connections << " connections had their TLS context";
  EXPECT_EQ(answered.load(), 0u);
  EXPECT_EQ(client->trust_figures().stores_built, 1u);
  const std::size_t grown = after > before ? after - before : 0;
  // About 70 KB a connection here (some 340 KB under AddressSanitizer), 1.4 MB (4 MB) when each
  // parsed the roots: the bound, a quarter of a megabyte a connection (a whole one under the
  // sanitizer), is wide both ways.
  EXPECT_LT(grown, kHeld * (256u << 10) * kAllocationCost)
      << "grew by " << (grown >> 20) << " MB for " << kHeld << " held connections";

  // A new connection after all that still verifies against the same store.
  ASSERT_TRUE(client->perform({.url = server.base_url() + "/hello"}).ok());
  EXPECT_EQ(client->trust_figures().stores_built, 1u);
}

// The one store keeps the trust the root list gave before: a server's chain reaches a trusted
// root through the intermediate it sends, and a listed intermediate is an anchor of its own.
TEST(HttpClientTrust, ChainsThroughAnIntermediateEndAtAnyListedAuthority) {
  HttpsTestServer chained(HttpsTestServer::Issuer::intermediate);
  chained.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hi", "text/plain");
  });
  chained.start();
  struct Case {
    const char* trusted;
    std::string pem;
    bool answers;
  };
  for (const Case& c : {Case{"the root", HttpsTestServer::authority_pem(), true},
                        Case{"the intermediate alone", HttpsTestServer::intermediate_pem(), true},
                        Case{"a stranger", HttpsTestServer::stranger_pem(), false},
                        Case{"only the built-in list", "", false}}) {
    auto result = client_trusting(c.pem)->perform({.url = chained.base_url() + "/hello"});
    EXPECT_EQ(result.ok(), c.answers) << "trusting " << c.trusted << ": " << result.detail;
    if (!result.ok()) {
      EXPECT_EQ(result.failure, platform::HttpFailure::no_answer);
    }
  }
}

// A root text that does not parse leaves nothing trusted, not libcurl's own choice of roots;
// it is tried once, not again for every connection.
TEST_F(HttpClientRoots, RootsThatDoNotParseTrustNothing) {
  const std::string broken = "-----BEGIN CERTIFICATE-----\nnot base64 at all!\n-----END CERTIFICATE-----\n";
  auto client = client_trusting(HttpsTestServer::authority_pem() + broken);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto result = client->perform({.url = server.base_url() + "/hello"});
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failure, platform::HttpFailure::no_answer);
  }
  EXPECT_EQ(client->trust_figures().stores_built, 1u);
  EXPECT_EQ(client->trust_figures().connections, 0u);
}

}  // namespace
}  // namespace mirabont::testing
