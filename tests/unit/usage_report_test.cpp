// Usage batches: the strict readers, the skip rule, the posted body and the status rule,
// and `report_usage` against the usage endpoint of the backend double.
#include "backend/usage_report.h"
#include "bridge_fixture.h"

namespace mirabont::testing {
namespace {

using platform::Json;

const std::string kSession = "0b6c2a4e-1f0d-4c3e-9a8b-7d6e5f4a3b2c";

// Both parameters are plain `Json`, so a case can put a value of the wrong type in either place,
// such as the number 5 as session.
Json batch_of(Json events, Json session = kSession) { return {{"session", session}, {"events", events}}; }

TEST(UsageBatchReader, AcceptsBothFormsAndRefusesEverythingElseNamingTheRecord) {
  struct Case {
    Json value;
    std::string refusal;  // empty: accepted; otherwise a part of the description
  };
  // Leaves out `target` and `reason`, which the object form allows; the array form needs all four
  // elements, with null for an absent one.
  const Json event = {{"seq", 3}, {"event", "open"}};
  // Objects are read by member name and arrays by position: session, events, and inside an event
  // seq, event, target, reason. `seq` must be an integer from 0 to 65535, so 70000 and -1 are
  // refused, and so is 1.0 although its value is whole. An empty event list reads well here;
  // leaving such a batch unsent is the skip rule's work.
  const std::vector<Case> cases = {
      {batch_of(Json::array({event})), ""},
      {batch_of(Json::array({{{"seq", 0}, {"event", "e"}, {"target", nullptr}, {"reason", nullptr}}})), ""},
      {batch_of(Json::array({{{"seq", 65535}, {"event", "e"}, {"target", "t"}, {"reason", "r"}}})), ""},
      {Json::array({kSession, Json::array({Json::array({1, "e", nullptr, "why"})})}), ""},
      {batch_of(Json::array()), ""},
      {Json::array({kSession}), "expected struct UsageBatch with 2 elements"},
      {batch_of(Json::array({Json::array({1, "e", nullptr})})), "expected struct UsageEvent with 4 elements"},
      {"text", "expected struct UsageBatch"},
      {{{"events", Json::array()}}, "missing member `session` in struct UsageBatch"},
      {{{"session", kSession}}, "missing member `events` in struct UsageBatch"},
      {{{"session", kSession}, {"events", Json::array()}, {"extra", 1}}, "unknown member `extra` in struct UsageBatch"},
      {batch_of(Json::array(), 5), "`session` in struct UsageBatch"},
      {batch_of(Json::object()), "`events` in struct UsageBatch"},
      {batch_of(Json::array({{{"seq", 1}, {"event", "e"}, {"more", 1}}})), "unknown member `more` in struct UsageEvent"},
      {batch_of(Json::array({{{"event", "e"}}})), "missing member `seq` in struct UsageEvent"},
      {batch_of(Json::array({{{"seq", 70000}, {"event", "e"}}})), "`seq` in struct UsageEvent"},
      {batch_of(Json::array({{{"seq", -1}, {"event", "e"}}})), "`seq` in struct UsageEvent"},
      {batch_of(Json::array({{{"seq", 1.5}, {"event", "e"}}})), "`seq` in struct UsageEvent"},
      {batch_of(Json::array({{{"seq", 1.0}, {"event", "e"}}})), "`seq` in struct UsageEvent"},
      {batch_of(Json::array({{{"seq", "1"}, {"event", "e"}}})), "`seq` in struct UsageEvent"},
      {batch_of(Json::array({{{"seq", 1}, {"event", 9}}})), "`event` in struct UsageEvent"},
      {batch_of(Json::array({{{"seq", 1}, {"event", "e"}, {"target", 1}}})), "`target` in struct UsageEvent"},
      {batch_of(Json::array({"not an event"})), "expected struct UsageEvent"},
  };
  for (const auto& c : cases) {
    auto read = read_usage_batch(c.value);
    if (c.refusal.empty()) {
      // The streamed `std::get` runs only when the expectation fails. On an accepted batch it
      // would throw, because the variant then holds no string.
      EXPECT_TRUE(std::holds_alternative<UsageBatch>(read)) << c.value << ": " << std::get<std::string>(read);
    } else {
      // Must be ASSERT: with EXPECT, the `std::get` below would throw on a batch accepted by
      // mistake.
      ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.value;
      EXPECT_NE(std::get<std::string>(read).find(c.refusal), std::string::npos)
          << c.value << " gave " << std::get<std::string>(read);
    }
  }
}

// A batch is sent with 1 to 16 events and a GUID as session, where braces and upper case are
// allowed; 0 or 17 events or the session "abc" make it skipped. A status counts as done for 2xx
// and for 4xx other than 408 and 429, so a batch the server rejects is not offered again, while
// redirects and server errors leave it open.
TEST(UsageBatchReader, SkipRuleAndStatusRule) {
  auto batch = [](std::size_t events, std::string session) {
    UsageBatch b{std::move(session), {}};
    for (std::size_t i = 0; i < events; ++i) b.events.push_back({static_cast<std::uint16_t>(i), "e", {}, {}});
    return b;
  };
  EXPECT_FALSE(skip_usage_batch(batch(1, kSession)));
  EXPECT_FALSE(skip_usage_batch(batch(16, "{0B6C2A4E-1F0D-4C3E-9A8B-7D6E5F4A3B2C}")));
  EXPECT_TRUE(skip_usage_batch(batch(0, kSession)));
  EXPECT_TRUE(skip_usage_batch(batch(17, kSession)));
  EXPECT_TRUE(skip_usage_batch(batch(1, "abc")));

  for (long done : {200L, 204L, 299L, 400L, 401L, 404L, 499L}) EXPECT_TRUE(usage_batch_done(done)) << done;
  for (long again : {100L, 199L, 301L, 304L, 399L, 408L, 429L, 500L, 503L, 599L}) EXPECT_FALSE(usage_batch_done(again)) << again;
}

// Members come out in alphabetical order at both levels, and an absent `target` or `reason` is
// left out, not written as null. The session "ABC" passes through because the GUID check belongs
// to `skip_usage_batch`, not to the body writer.
TEST(UsageBatchReader, BodyHasItsMembersInOrder) {
  UsageBatch b{"ABC", {{7, "save", "note", "offline"}, {8, "open", {}, {}}}};
  EXPECT_EQ(usage_body(b, "0.1.6"),
            R"({"build":"0.1.6","events":[{"event":"save","reason":"offline","seq":7,"target":"note"},)"
            R"({"event":"open","seq":8}],"platform":"macos","session":"ABC","surface":"desktop"})");
}

class ReportUsage : public BridgeFixture {
 protected:
  // Goes through the bridge as a page's call would, so the outcome covers argument reading, the
  // skip rule, the request and the status rule together.
  Outcome report(const Json& batch) { return harness->call_and_wait("report_usage", {{"batch", batch}}); }
};

TEST_F(ReportUsage, SendsTheBatchWithoutATokenAndAnswersFromTheStatus) {
  start();
  // Without an account signed in, the missing `Authorization` header checked below would prove
  // nothing.
  sign_in_as("acct-1");  // signed in or not, no token goes with usage
  const std::string upper = "0B6C2A4E-1F0D-4C3E-9A8B-7D6E5F4A3B2C";
  struct Case {
    int status;
    bool done;
  };
  for (const Case& c : {Case{200, true}, Case{204, true}, Case{400, true}, Case{404, true}, Case{408, false},
                        Case{429, false}, Case{301, false}, Case{500, false}, Case{503, false}}) {
    // The unreadable body shows that the answer rests on the status alone.
    backend.script_usage({.status = c.status, .body = "not even json"});
    auto outcome = report(batch_of(Json::array({{{"seq", 1}, {"event", "open"}, {"target", nullptr}}}), upper));
    // An unwelcome status is still a successful call: a 503 gives the value false, not an error.
    EXPECT_TRUE(outcome.ok) << c.status;
    EXPECT_EQ(outcome.value, c.done) << c.status;
  }
  // Looks at the last of the loop's requests; its null `target` has vanished from the body, and
  // the session keeps its upper case.
  auto r = backend.requests().back();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, std::string(BackendDouble::kApiPath) + "/usage");
  EXPECT_FALSE(r.has_header("Authorization"));
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.body, R"({"build":"0.1.6","events":[{"event":"open","seq":1}],"platform":"macos","session":")" + upper +
                        R"(","surface":"desktop"})");
}

TEST_F(ReportUsage, SkippedBatchesAreDoneWithoutSending) {
  start();
  Json many = Json::array();
  for (int i = 0; i < 17; ++i) many.push_back({{"seq", i}, {"event", "e"}});
  EXPECT_EQ(report(batch_of(Json::array())).value, true);
  EXPECT_EQ(report(batch_of(many)).value, true);
  EXPECT_EQ(report(batch_of(Json::array({{{"seq", 1}, {"event", "e"}}}), "abc")).value, true);
  // A malformed batch is an error for the caller, unlike a skipped one, which is answered with
  // true.
  auto refused = report(batch_of(Json::array({{{"seq", 70000}, {"event", "e"}}})));
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.value.get<std::string>().find("struct UsageEvent"), std::string::npos);
  EXPECT_FALSE(harness->call_and_wait("report_usage", Json::object()).ok);
  // Covers all the calls above at once, so nothing that sends a request may be added before it.
  EXPECT_TRUE(backend.requests().empty());

  auto o = options();
  o.smoke = true;
  o.watchdog = std::chrono::hours(1);
  start(o);
  // This batch is valid and within the limits, so only the smoke option can account for its not
  // being sent.
  EXPECT_EQ(report(batch_of(Json::array({{{"seq", 1}, {"event", "e"}}}))).value, true);
  EXPECT_TRUE(backend.requests().empty());
}

// A held answer that outlasts the deadline and a connection that cannot be made both give the text
// "usage_unavailable". That differs from the false of a 503, where the server did answer.
TEST_F(ReportUsage, NoAnswerInTimeIsUnavailable) {
  auto o = options();
  o.timings.usage_deadline = std::chrono::milliseconds(1500);  // the answer never comes
  start(o);
  backend.script_usage({.status = 200, .hold = true});
  EXPECT_EQ(report(batch_of(Json::array({{{"seq", 1}, {"event", "e"}}}))).value, "usage_unavailable");
  // The address is handed over with the options at start, hence the second `start`. Nothing is
  // expected to listen on port 1, so this part does not wait on the held answer.
  o.settings.usage_url = "https://127.0.0.1:1/api/mirabont/usage";
  start(o);
  EXPECT_EQ(report(batch_of(Json::array({{{"seq", 1}, {"event", "e"}}}))).value, "usage_unavailable");
}

}  // namespace
}  // namespace mirabont::testing
