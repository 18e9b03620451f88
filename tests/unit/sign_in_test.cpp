// The browser sign-in on its own: the callback line check, the listener, the replies, the
// start URL and challenge, the deadline (on a test clock) and the cancel flag.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "auth/callback_line.h"
#include "auth/random_token.h"
#include "auth/sign_in.h"
#include "platform/browser.h"

namespace mirabont::testing {
namespace {

using auth::check_callback_line;

// Both are 43 characters long, the length of 32 bytes in base64url without padding (256 bits at 6
// per character, rounded up). The final "A" of `kCode` matters: the escape case below swaps it for
// "%41".
const std::string kState = "Zq3_state-0123456789abcdefghijklmnopqrstuvw";  // 43 characters
const std::string kCode = "Code_0123456789-abcdefghijklmnopqrstuvwxyzA";   // 43 characters

// The default tail completes a request line with its line end. Passing an empty tail gives a line
// that stops right after the query.
std::string line(const std::string& query, const std::string& tail = " HTTP/1.1\r\n") {
  return "GET /mirabont/callback?" + query + tail;
}

TEST(CallbackLine, AcceptsOnlyTheAttemptsStateAndOneWellFormedCode) {
  ASSERT_EQ(kState.size(), 43u);
  ASSERT_EQ(kCode.size(), 43u);
  std::string code_with_escape = kCode;
  // Index 42 is the last character, so the raw text grows from 43 to 45 characters. The row that
  // uses it is accepted, which shows that the length is measured after decoding.
  code_with_escape.replace(42, 1, "%41");  // decodes to the same final "A"
  struct Case {
    std::string line;
    bool accepted;
  };
  // Most refused values keep the right length so that only one rule can refuse them:
  // `kCode.substr(1) + "="` still has 43 characters and fails on the alphabet alone. "%2E"
  // likewise decodes to one character outside the alphabet. The broken escape in "z=%zz" is
  // tolerated because it belongs to neither of the two parameters.
  const std::vector<Case> cases = {
      {line("code=" + kCode + "&state=" + kState), true},
      {line("state=" + kState + "&code=" + kCode), true},
      {line("x=1&state=" + kState + "&y&code=" + kCode + "&z=%zz"), true},
      {line("state=" + kState + "&code=" + code_with_escape), true},
      {line("state=" + kState + "&code=" + kCode, ""), true},  // no protocol version
      {"GET\t/mirabont/callback?state=" + kState + "&code=" + kCode + "\xE3\x80\x80HTTP/1.1\r\n", true},  // U+3000
      {line("state=" + kState + "&code=" + kCode + "#fragment"), true},
      {line("state=" + kState + "&code=" + kCode + "&&"), true},
      // The state: the first one must match and no second may follow.
      {line("state=" + kState.substr(1) + "x&code=" + kCode), false},
      {line("state=" + kState + "&state=" + kState + "&code=" + kCode), false},
      {line("state=other&state=" + kState + "&code=" + kCode), false},
      {line("code=" + kCode), false},
      {line("state=" + kState + "x&code=" + kCode), false},
      // The code: exactly one, 43 characters of the base64url alphabet.
      {line("state=" + kState), false},
      {line("state=" + kState + "&code=" + kCode + "&code=" + kCode), false},
      {line("state=" + kState + "&code=" + kCode.substr(1)), false},
      {line("state=" + kState + "&code=" + kCode + "B"), false},
      {line("state=" + kState + "&code=" + kCode.substr(1) + "="), false},
      {line("state=" + kState + "&code=" + kCode.substr(1) + "."), false},
      {line("state=" + kState + "&code=" + kCode.substr(1) + "+"), false},  // a plus is a space
      {line("state=" + kState + "&code=" + kCode.substr(1) + "%2E"), false},
      // The method and the target.
      {"POST /mirabont/callback?state=" + kState + "&code=" + kCode + " HTTP/1.1\r\n", false},
      {"get /mirabont/callback?state=" + kState + "&code=" + kCode + " HTTP/1.1\r\n", false},
      {"GET /mirabont/callback HTTP/1.1\r\n", false},
      {"GET /mirabont/callbackx?state=" + kState + "&code=" + kCode + " HTTP/1.1\r\n", false},
      {"GET /other?state=" + kState + "&code=" + kCode + " HTTP/1.1\r\n", false},
      {"GET http://127.0.0.1/mirabont/callback?state=" + kState + "&code=" + kCode + " HTTP/1.1\r\n", false},
      {"", false},
      {"\r\n", false},
  };
  for (const auto& c : cases) {
    auto code = check_callback_line(c.line, kState);
    EXPECT_EQ(code.has_value(), c.accepted) << c.line;
    if (code) {
      // The answer is the decoded code, so the escaped row must also give plain `kCode`.
      EXPECT_EQ(*code, kCode) << c.line;
    }
  }
}

TEST(CallbackLine, Utf8CheckRefusesBrokenSequences) {
  for (const char* good : {"", "abc", "\xC3\xA9", "\xE3\x80\x80", "\xF0\x9F\x98\x80"})
    EXPECT_TRUE(auth::is_valid_utf8(good)) << good;
  // The length is passed explicitly because a view built from a bare pointer would end at the zero
  // byte and test only "a".
  EXPECT_TRUE(auth::is_valid_utf8(std::string_view("a\0b", 3)));
  // In order: a lead byte with nothing after it, an overlong form, a surrogate, a value above
  // U+10FFFF, a continuation byte without a lead, and a byte that UTF-8 does not use.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF"})
    EXPECT_FALSE(auth::is_valid_utf8(bad)) << bad;
}

TEST(RandomToken, TokensAndChallengeHaveTheirForms) {
  auto a = auth::random_token(), b = auth::random_token();
  EXPECT_NE(a, b);
  for (const auto& t : {a, b}) {
    EXPECT_EQ(t.size(), 43u);
    EXPECT_EQ(t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
  }
  // Computed apart: printf %s VERIFIER | openssl dgst -sha256 -binary | base64 | tr '+/' '-_' | tr -d =
  EXPECT_EQ(auth::s256_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFXFzEjXk"),
            "gjCCuARZx9dFbfkcixaF_UplPpwY2sXuOetJbHP2voo");
}

// A sign-in running on a thread of its own, with the opener replaced so that the test can
// play the browser by hand.
class Attempt {
 public:
  // Returns once `sign_in` has handed its URL to the opener, so the tests can use `port` and
  // `values` straight away. The provider must be one that `sign_in` accepts: an attempt that ends
  // before opening a browser would leave the constructor waiting for the URL.
  explicit Attempt(auth::SignInOptions options, std::string provider = "google",
                   std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false))
      : cancel_(std::move(cancel)) {
    // A promise cannot be copied, while the opener is stored as a copyable callable, hence the
    // shared pointer. It also keeps the promise alive after the constructor has returned.
    auto opened = std::make_shared<std::promise<std::string>>();
    platform::set_opener_for_tests([opened](const std::string& url) {
      opened->set_value(url);
      return true;
    });
    // `provider` and `options` are copied into the task because the constructor's parameters are
    // gone while the sign-in still runs.
    done_ = std::async(std::launch::async, [=, this] { return auth::sign_in(provider, cancel_, options); });
    url = opened->get_future().get();
    auto query = url.substr(url.find('?') + 1);
    std::stringstream pairs(query);
    std::string pair;
    while (std::getline(pairs, pair, '&')) {
      // `names` keeps the order of the parameters and `values` serves lookups by name. Values stay
      // as they stand in the URL, with no percent-decoding, and the last of a repeated name wins.
      names.push_back(pair.substr(0, pair.find('=')));
      values[names.back()] = pair.substr(pair.find('=') + 1);
    }
    port = std::stoi(values["port"]);
  }
  // After this body the members are destroyed, and a future from std::async waits for its task. A
  // test that neither completes nor cancels its attempt is therefore held here until `sign_in`
  // returns by itself.
  ~Attempt() { platform::set_opener_for_tests(nullptr); }

  // Connects, sends `bytes`, and reads what comes back until the listener closes.
  std::string send(const std::string& bytes) const {
    int fd = connect_loopback(port);
    // A marker of its own keeps a refused connection apart from "", which means that the listener
    // closed without a reply.
    if (fd < 0) return "<no connection>";
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string reply = read_all(fd);
    close(fd);
    return reply;
  }
  // Blocks until `sign_in` returns. It can be called once per attempt, since `get` leaves the
  // future empty.
  auth::SignInOutcome result() { return done_.get(); }
  void cancel() { cancel_->store(true); }

  // Answers a descriptor that the caller must close, or -1 when the connection fails, which a test
  // below uses to see that the listener is gone.
  static int connect_loopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  // Ends on an orderly close and on an error alike, so a connection reset by the listener also
  // gives just the bytes that came before it.
  static std::string read_all(int fd) {
    std::string out;
    char buffer[1024];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
  }

  std::string url;
  std::vector<std::string> names;
  std::map<std::string, std::string> values;
  int port = 0;

 private:
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::future<auth::SignInOutcome> done_;
};

// A short read timeout and poll keep the tests on the real clock quick. The limit on the whole
// wait keeps its default.
auth::SignInOptions quick_options() {
  auth::SignInOptions options;
  options.backend_base_url = "https://backend.test/api/mirabont";
  options.limits.read_timeout = std::chrono::milliseconds(1000);
  options.limits.poll = std::chrono::milliseconds(5);
  return options;
}

TEST(SignIn, StartUrlCarriesTheChallengeOfTheReturnedVerifier) {
  Attempt attempt(quick_options());
  // `rfind` with position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(attempt.url.rfind("https://backend.test/api/mirabont/auth/start?provider=google&platform=desktop&port=", 0), 0u)
      << attempt.url;
  EXPECT_EQ(attempt.names, (std::vector<std::string>{"provider", "platform", "port", "client_state", "challenge"}));
  EXPECT_EQ(attempt.values["client_state"].size(), 43u);
  EXPECT_EQ(attempt.send(line("state=" + attempt.values["client_state"] + "&code=" + kCode)),
            std::string(auth::kSuccessReply));
  auto outcome = attempt.result();
  ASSERT_TRUE(outcome.result) << outcome.error;
  // The expected object is built from the result's own verifier, which is random. Comparing the
  // texts then shows that the result holds these two members and no others.
  EXPECT_EQ(outcome.result->dump(), nlohmann::json({{"code", kCode}, {"verifier", (*outcome.result)["verifier"]}}).dump());
  std::string verifier = (*outcome.result)["verifier"];
  EXPECT_EQ(verifier.size(), 43u);
  // The state travels in the URL, whereas the verifier must show up there only as its challenge,
  // so the two may not be the same token.
  EXPECT_NE(verifier, attempt.values["client_state"]);
  EXPECT_EQ(auth::s256_challenge(verifier), attempt.values["challenge"]);
  // The listener lives only as long as the attempt.
  EXPECT_EQ(Attempt::connect_loopback(attempt.port), -1);
}

TEST(SignIn, RepliesHaveTheirExactBytes) {
  // The body is the last 64 bytes of the success reply, which leaves 104 for the status line and
  // headers. A change to the wording has to keep these sizes in step.
  EXPECT_EQ(auth::kSuccessReply.size(), 168u);
  EXPECT_EQ(auth::kRejectionReply.size(), 47u);
  EXPECT_EQ(auth::kSuccessReply.substr(auth::kSuccessReply.size() - 64),
            "Return to Mirabont to finish signing in. You can close this tab.");
}

// The bad clients come one after another and the good callback uses the same state at the end, so
// its success shows that none of them used up the attempt. A readable line that fails the check
// gets the rejection reply; input that yields no readable line gets nothing.
TEST(SignIn, ForeignOrMalformedCallbacksNeverEndTheAttempt) {
  Attempt attempt(quick_options());
  const std::string state = attempt.values["client_state"];
  EXPECT_EQ(attempt.send(line("state=" + auth::random_token() + "&code=" + kCode)), std::string(auth::kRejectionReply));
  EXPECT_EQ(attempt.send("POST /mirabont/callback?state=" + state + "&code=" + kCode + " HTTP/1.1\r\n"),
            std::string(auth::kRejectionReply));
  EXPECT_EQ(attempt.send(""), "");  // a silent client is dropped without a reply
  // Closing a socket with unread bytes can reset the connection, and `read_all` takes that as the
  // end too.
  EXPECT_EQ(attempt.send(std::string(9000, 'G')), "");  // no line end within the buffer
  EXPECT_EQ(attempt.send("GET /mirabont/callback?state=\xFF HTTP/1.1\r\n"), "");  // not UTF-8
  EXPECT_EQ(attempt.send(line("state=" + state + "&code=" + kCode)), std::string(auth::kSuccessReply));
  auto outcome = attempt.result();
  ASSERT_TRUE(outcome.result) << outcome.error;
  EXPECT_EQ((*outcome.result)["code"], kCode);
}

TEST(SignIn, AClientThatSaysNothingIsDroppedAndTheWaitGoesOn) {
  Attempt attempt(quick_options());
  // Connected first, so it is ahead of the real callback in the accept queue, and it stays open
  // while that callback is sent.
  int silent = Attempt::connect_loopback(attempt.port);
  ASSERT_GE(silent, 0);
  std::string reply = attempt.send(line("state=" + attempt.values["client_state"] + "&code=" + kCode));
  EXPECT_EQ(reply, std::string(auth::kSuccessReply));
  EXPECT_EQ(Attempt::read_all(silent), "");  // closed without a reply
  close(silent);
  EXPECT_TRUE(attempt.result().result);
}

TEST(SignIn, ATricklingClientIsHeldNoLongerThanTheReadTimeout) {
  Attempt attempt(quick_options());  // a read timeout of 1 s
  int slow = Attempt::connect_loopback(attempt.port);
  ASSERT_GE(slow, 0);
  // Ten bytes, one every 300 ms, never a line end: the line has not come whole in time, so
  // the connection is dropped without a reply instead of being read to its end.
  for (char c : std::string("GET /mirab")) {
    // Once the listener has dropped the connection a send fails. MSG_NOSIGNAL turns that into an
    // error return, where SIGPIPE would end the test process.
    if (::send(slow, &c, 1, MSG_NOSIGNAL) != 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  shutdown(slow, SHUT_WR);
  EXPECT_EQ(Attempt::read_all(slow), "");
  close(slow);
  EXPECT_EQ(attempt.send(line("state=" + attempt.values["client_state"] + "&code=" + kCode)),
            std::string(auth::kSuccessReply));
  EXPECT_TRUE(attempt.result().result);
}

TEST(SignIn, ListensOnTheLoopbackAddressOnly) {
  Attempt attempt(quick_options());
  // /proc/net/tcp lists "local_address rem_address st" with addresses in hexadecimal; 0A is LISTEN.
  std::ifstream table("/proc/net/tcp");
  std::string row, local;
  char port_hex[8];
  // Port 8080, for example, becomes ":1F90", the form the table uses after the address.
  std::snprintf(port_hex, sizeof port_hex, ":%04X", attempt.port);
  while (std::getline(table, row)) {
    std::stringstream fields(row);
    std::string slot, address, remote, state;
    fields >> slot >> address >> remote >> state;
    if (state == "0A" && address.size() > 5 && address.substr(address.size() - 5) == port_hex) local = address;
  }
  EXPECT_EQ(local, std::string("0100007F") + port_hex);
  attempt.cancel();
  EXPECT_EQ(attempt.result().error, "login_cancelled");
}

TEST(SignIn, CancelEndsTheWait) {
  Attempt attempt(quick_options());
  attempt.cancel();
  auto outcome = attempt.result();
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.error, "login_cancelled");
}

TEST(SignIn, DeadlineCountsFromTheBrowsersOpening) {
  // A test clock: the browser takes 500 s to open, each empty cycle sleeps 80 ms of test time.
  auto clock = std::chrono::steady_clock::time_point{};
  int sleeps = 0;
  auth::SignInOptions options;
  options.backend_base_url = "https://backend.test/api/mirabont";
  // `sign_in` runs on this thread, so the callbacks can change `clock` and `sleeps` without a
  // lock.
  options.now = [&] { return clock; };
  options.sleep = [&](std::chrono::milliseconds d) {
    ++sleeps;
    clock += d;
  };
  platform::set_opener_for_tests([&](const std::string&) {
    clock += std::chrono::seconds(500);
    return true;
  });
  auto outcome = auth::sign_in("apple", std::make_shared<std::atomic<bool>>(false), options);
  platform::set_opener_for_tests(nullptr);
  EXPECT_EQ(outcome.error, "login_timeout");
  // 120 s at 80 ms a cycle are 1500 sleeps. Had the deadline been counted from before the opening,
  // the 500 s would have used it up and no sleep would have happened.
  EXPECT_EQ(sleeps, 120'000 / 80);
}

TEST(SignIn, ProviderAndBrowserFailures) {
  int opened = 0;
  platform::set_opener_for_tests([&](const std::string&) {
    ++opened;
    return false;
  });
  auto no_cancel = std::make_shared<std::atomic<bool>>(false);
  // Provider names match exactly: a capital letter or a trailing space is enough for a refusal.
  // The counter staying at 0 shows that the refusal comes before any browser is opened.
  for (const char* provider : {"Google", "", "apple ", "github"})
    EXPECT_EQ(auth::sign_in(provider, no_cancel, quick_options()).error, "unauthorized") << provider;
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(auth::sign_in("apple", no_cancel, quick_options()).error, "open_browser");
  EXPECT_EQ(opened, 1);
  platform::set_opener_for_tests(nullptr);
}

}  // namespace
}  // namespace mirabont::testing
