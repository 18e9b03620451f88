// Signing in through `request`: the browser played by a stand-in that follows the backend
// double's start page to the loopback callback, the exchange, the stored session and its
// restore after a restart; the sign-in slot ("login_pending", cancel_login); the answers
// that cannot become a session; the keychain failing.
#include <thread>

#include "auth/random_token.h"
#include "bridge_fixture.h"

namespace mirabont::testing {
namespace {

using platform::Json;

const std::string kExchange = R"({"token":"tok-Secret-7f3a9c","wallet":{"id":"acct-9","email":"ann@example.com","plan":"free"}})";

class SignInFlow : public BridgeFixture {};

TEST_F(SignInFlow, BrowserSignInStoresTheSessionAndARestartRestoresIt) {
  StandInBrowser browser;
  start();
  backend.script("POST", "/auth/exchange", {.body = kExchange});
  auto outcome = request("google", "local");
  ASSERT_TRUE(outcome.ok) << outcome.value;
  EXPECT_EQ(outcome.value, (Json{{"persistent", true}}));
  browser.join();

  // The browser went to the start page and came back with the code; the exchange carried
  // that code and the verifier whose challenge the start page saw.
  auto start_visit = backend.last_start();
  ASSERT_TRUE(start_visit);
  EXPECT_EQ(start_visit->query["provider"], "google");
  EXPECT_EQ(start_visit->query["platform"], "desktop");
  auto reply = browser.callback_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  auto exchange = backend.requests().back();
  EXPECT_EQ(exchange.target, std::string(BackendDouble::kApiPath) + "/auth/exchange");
  EXPECT_FALSE(exchange.has_header("Authorization"));
  auto sent = Json::parse(exchange.body);
  EXPECT_EQ(sent["code"], start_visit->code);
  EXPECT_EQ(auth::s256_challenge(sent["verifier"].get<std::string>()), start_visit->query["challenge"]);
  EXPECT_EQ(exchange.body, sent.dump());  // "code" before "verifier"

  auto load = harness->call("load");
  EXPECT_EQ(load.value["owner"], "acct-9");
  EXPECT_EQ(load.value["email"], "ann@example.com");
  EXPECT_EQ(vault(), "yes");
  EXPECT_EQ(keychain->item(), R"({"owner":"acct-9","token":"tok-Secret-7f3a9c","email":"ann@example.com"})");

  start();  // a new process on the same data directory and keychain
  EXPECT_EQ(harness->call("load").value["owner"], "acct-9");
  backend.script("GET", "/wallet", {.body = R"({"id":"acct-9"})"});
  EXPECT_TRUE(request("wallet", "acct-9").ok);
  EXPECT_EQ(backend.requests().back().header("Authorization"), std::string("Bearer ") + kToken);
}

TEST_F(SignInFlow, OneSignInAtATimeAndCancelFreesTheSlot) {
  StandInBrowser browser(false);  // opens nothing: the user never finishes
  start();
  Outcome first;
  std::thread waiting([&] { first = request("google", "local"); });
  while (browser.opened().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(request("apple", "local").value, failed("login_pending"));
  EXPECT_EQ(harness->call("cancel_login").value, nullptr);
  waiting.join();
  EXPECT_EQ(first.value, failed("login_cancelled"));
  EXPECT_FALSE(harness->records().login.flag);

  // The slot is free at once; a cancel with no sign-in changes nothing.
  std::thread again([&] { first = request("apple", "local"); });
  while (browser.opened().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(harness->call("cancel_login").value, nullptr);
  again.join();
  EXPECT_EQ(first.value, failed("login_cancelled"));
  EXPECT_EQ(harness->call("cancel_login").value, nullptr);
  EXPECT_TRUE(backend.requests().empty());
}

TEST_F(SignInFlow, AnswersThatCannotBecomeASessionStoreNothing) {
  start();
  for (const char* answer : {R"({"wallet":{"id":"a"}})", R"({"token":5,"wallet":{"id":"a"}})", R"({"token":"t"})",
                             R"({"token":"t","wallet":[]})", R"({"token":"t","wallet":{"id":7}})", R"([])"}) {
    backend.script("POST", "/auth/email/verify", {.body = answer});
    EXPECT_EQ(request("verify", "local", {{"email", "a@b"}, {"code", "1"}}).value, failed("login_failed")) << answer;
  }
  EXPECT_FALSE(current_session(harness->records().state));
  EXPECT_FALSE(keychain->item());
  EXPECT_FALSE(vault());

  backend.script("POST", "/auth/email/verify", {.body = R"({"token":"tok-Secret-7f3a9c","wallet":{"id":"b","email":3}})"});
  EXPECT_EQ(request("verify", "local").value, (Json{{"persistent", true}}));
  auto session = current_session(harness->records().state);
  ASSERT_TRUE(session);
  EXPECT_EQ(*session, (Session{"b", kToken, std::nullopt}));
}

TEST_F(SignInFlow, AKeychainThatRefusesKeepsTheSessionForThisRunOnly) {
  keychain->fail_writes = true;
  start();
  backend.script("POST", "/auth/email/verify", {.body = kExchange});
  EXPECT_EQ(request("verify", "local").value, (Json{{"persistent", false}}));
  EXPECT_EQ(harness->call("load").value["owner"], "acct-9");
  EXPECT_EQ(vault(), "no");
  start();
  EXPECT_EQ(harness->call("load").value["owner"], "local");
}

TEST_F(SignInFlow, ACallbackWithAForeignStateNeverEndsTheAttempt) {
  StandInBrowser browser(false);
  start();
  backend.script("POST", "/auth/exchange", {.body = kExchange});
  Outcome outcome;
  std::thread waiting([&] { outcome = request("apple", "local"); });
  while (browser.opened().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string url = browser.opened().front();
  auto port = url.substr(url.find("&port=") + 6);
  port = port.substr(0, port.find('&'));
  auto state = url.substr(url.find("&client_state=") + 14);
  state = state.substr(0, state.find('&'));
  httplib::Client callback("127.0.0.1", std::stoi(port));
  const std::string code = auth::random_token();
  auto foreign = callback.Get("/mirabont/callback?state=" + auth::random_token() + "&code=" + code);
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 400);
  auto good = callback.Get("/mirabont/callback?state=" + state + "&code=" + code);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200);
  waiting.join();
  EXPECT_EQ(outcome.value, (Json{{"persistent", true}}));
  EXPECT_EQ(Json::parse(backend.requests().back().body)["code"], code);
}

}  // namespace
}  // namespace mirabont::testing
