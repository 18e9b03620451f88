// `request` against the backend double: the action table, the session needs and owner
// checks, the error mapping, UUID handling and idempotency keys, uploads and logout.
#include <thread>

#include "bridge_fixture.h"
#include "codecs/strict_json.h"

namespace mirabont::testing {
namespace {

using platform::Json;

constexpr const char* kOwner = "acct-1";
// Keys are out of order at the top, in a nested object and inside an array, to show that the body
// goes out as its own dump() writes it.
const Json kScrambled = Json::parse(R"({"zeta":1,"alpha":{"y":2,"b":3},"mid":[{"k":1,"c":2}]})");

// One call and the HTTP request it must turn into. An empty idempotency_key means the header must
// be absent, and an empty sent_body means an empty body with no check of the content type.
struct ActionCase {
  const char* action;
  Json body;
  const char* method;
  const char* target;  // under the backend path
  bool bearer;
  std::optional<std::string> idempotency_key;
  std::optional<std::string> sent_body;  // nullopt: no body
};

class RequestActions : public BridgeFixture {};

TEST_F(RequestActions, EveryActionMapsToItsRequest) {
  const std::string upper = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  const std::string lower = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
  // The four rows with an idempotency key show accepted UUID spellings: in braces, plain, after
  // "urn:uuid:" and as 32 bare digits. The header carries the lower-case form with hyphens, and
  // requestId is taken out of the body. sync_full gets no such header, so its requestId stays in
  // the body with its upper case intact. The GET actions send no body; note_file_read moves its
  // id, lower-cased, into the path.
  const std::vector<ActionCase> cases = {
      {"sync", kScrambled, "POST", "/sync/v1/exchange", true, {}, kScrambled.dump()},
      {"sync_full", {{"requestId", upper}, {"b", 1}}, "POST", "/sync/v2/exchange", true, {},
       R"({"b":1,"requestId":")" + upper + "\"}"},
      {"sync_rich", {{"x", 1}}, "POST", "/sync/v3/exchange", true, {}, R"({"x":1})"},
      {"wallet", {{"ignored", 1}}, "GET", "/wallet", true, {}, {}},
      {"catalog", Json::object(), "GET", "/catalog?periods=all", false, {}, {}},
      {"note_file_read", {{"id", upper}}, "GET", "/notes/files/6f9619ff-8b86-d011-b42d-00c04fc964ff?encoding=base64",
       true, {}, {}},
      {"note_pdf_access", {{"x", 1}}, "GET", "/notes/pdf-email", true, {}, {}},
      {"note_pdf_email", {{"requestId", "{" + upper + "}"}, {"to", "me"}}, "POST", "/notes/pdf-email", true, lower,
       R"({"to":"me"})"},
      {"planner_export_email", {{"requestId", lower}, {"z", 0}}, "POST", "/planner/export-email", true, lower,
       R"({"z":0})"},
      {"transcribe", {{"requestId", "urn:uuid:" + lower}, {"audio", "AA=="}}, "POST", "/transcribe", true, lower,
       R"({"audio":"AA=="})"},
      {"assistant", {{"requestId", "6f9619ff8b86d011b42d00c04fc964ff"}, {"q", "hi"}}, "POST", "/assistant", true,
       lower, R"({"q":"hi"})"},
  };
  start();
  sign_in_as(kOwner);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    std::string path = c.target;
    backend.script(c.method, path, {.body = R"({"z":1,"a":{"d":1,"c":2}})"});
    auto before = backend.requests().size();
    auto outcome = request(c.action, kOwner, c.body);
    ASSERT_TRUE(outcome.ok) << outcome.value;
    EXPECT_EQ(outcome.value.dump(), R"({"a":{"c":2,"d":1},"z":1})");
    auto sent = backend.requests();
    ASSERT_EQ(sent.size(), before + 1);
    const auto& r = sent.back();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, std::string(BackendDouble::kApiPath) + c.target);
    // header() gives "" for a missing name, so this also checks that catalog carries no bearer
    // even while signed in.
    EXPECT_EQ(r.header("Authorization"), c.bearer ? std::string("Bearer ") + kToken : "");
    EXPECT_EQ(r.has_header("Idempotency-Key"), c.idempotency_key.has_value());
    if (c.idempotency_key) {
      EXPECT_EQ(r.header("Idempotency-Key"), *c.idempotency_key);
    }
    if (c.sent_body) {
      EXPECT_EQ(r.body, *c.sent_body);
      EXPECT_EQ(r.header("Content-Type"), "application/json");
    } else {
      EXPECT_EQ(r.body, "");
    }
  }
}

TEST_F(RequestActions, SessionNeedsAndNamesDecideBeforeAnythingIsSent) {
  start();
  backend.script("GET", "/catalog?periods=all", {.body = "[]"});
  // Signed out: "local" is the owner; required actions and unknown names are unauthorized.
  for (const char* action : {"wallet", "sync", "note_file_upload", "Sync", "sync ", "", "catalog2", "LOGOUT"})
    EXPECT_EQ(request(action, "local").value, failed("unauthorized")) << action;
  // A wrong owner is reported before the missing session: wallet needs a session too, yet the
  // answer is account_changed, not unauthorized.
  EXPECT_EQ(request("wallet", "acct-1").value, failed("account_changed"));
  EXPECT_TRUE(backend.requests().empty());
  auto catalog = request("catalog", "local");
  EXPECT_TRUE(catalog.ok);
  EXPECT_FALSE(backend.requests().back().has_header("Authorization"));

  sign_in_as(kOwner);
  for (const char* action : {"begin", "verify", "apple", "google"})
    EXPECT_EQ(request(action, kOwner).value, failed("unauthorized")) << action;
  EXPECT_EQ(request("catalog", "local").value, failed("account_changed"));
  EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(RequestActions, IdentifiersMustReadAsUuids) {
  start();
  sign_in_as(kOwner);
  // The near misses are an id one digit short in its last group and braces around a form without
  // hyphens; the table above accepts braces and bare digits for requestId, but not combined. A
  // missing, numeric or null id and a body that is not an object fail the same way.
  const std::vector<Json> bad_ids = {Json::object(), {{"id", 5}}, {{"id", "abc"}}, {{"id", nullptr}},
                                     {{"id", "6f9619ff-8b86-d011-b42d-00c04fc964f"}},
                                     {{"id", "{6f9619ff8b86d011b42d00c04fc964ff}"}}, Json::array()};
  for (const auto& body : bad_ids) EXPECT_EQ(request("note_file_read", kOwner, body).value, failed("invalid_request"));
  // These four turn requestId into the Idempotency-Key, so a missing or numeric one stops the
  // call. sync_full passes requestId on in the body and can be called without it.
  for (const char* action : {"assistant", "transcribe", "note_pdf_email", "planner_export_email"}) {
    EXPECT_EQ(request(action, kOwner, {{"q", 1}}).value, failed("invalid_request")) << action;
    EXPECT_EQ(request(action, kOwner, {{"requestId", 7}}).value, failed("invalid_request")) << action;
  }
  EXPECT_TRUE(backend.requests().empty());
}

struct ErrorCase {
  const char* name;
  ScriptedAnswer answer;
  Json expected;
};

TEST_F(RequestActions, AnswersMapToTheirCodes) {
  // 402 decides without regard to the body. The other error and redirect statuses here need a JSON
  // body: a text error becomes the code, JSON without one becomes server_error, and a body that
  // does not parse becomes invalid_response. Redirects are not followed, so their Location has no
  // effect. The strings with a zero byte give their length, since a plain literal would end at
  // that byte: 7 characters, the zero and 2 more make 10. Nesting past the limit counts as
  // unreadable, even beside a usable error.
  const std::vector<ErrorCase> cases = {
      {"402 whatever the body", {.status = 402, .body = R"({"error":"stale"})"}, failed("insufficient_tokens")},
      {"402 with html", {.status = 402, .body = "<html>", .content_type = "text/html"}, failed("insufficient_tokens")},
      {"409 with an error text", {.status = 409, .body = R"({"error":"stale"})"}, failed("stale")},
      {"409 with a numeric error", {.status = 409, .body = R"({"error":5})"}, failed("server_error")},
      {"409 with an empty object", {.status = 409, .body = "{}"}, failed("server_error")},
      {"500 with an array", {.status = 500, .body = R"(["error"])"}, failed("server_error")},
      {"500 with html", {.status = 500, .body = "<html>oops</html>", .content_type = "text/html"},
       failed("invalid_response")},
      {"200 with an empty body", {.status = 200, .body = ""}, failed("invalid_response")},
      {"200 with two values", {.status = 200, .body = "{} {}"}, failed("invalid_response")},
      {"200 with a zero byte after the value", {.status = 200, .body = std::string("{\"a\":1}\0{}", 10)},
       failed("invalid_response")},
      {"409 with a zero byte after the error", {.status = 409, .body = std::string("{\"error\":\"stale\"}\0x", 19)},
       failed("invalid_response")},
      {"302 with an error text",
       {.status = 302, .body = R"({"error":"moved_away"})", .headers = {{"Location", "/api/mirabont/wallet"}}},
       failed("moved_away")},
      {"301 with json", {.status = 301, .body = "{}", .headers = {{"Location", "/"}}}, failed("server_error")},
      {"307 without a body", {.status = 307, .body = "", .headers = {{"Location", "/"}}}, failed("invalid_response")},
      {"head on time, body stalled past the deadline", {.body = R"({"a":1})", .stall_after_head = std::chrono::minutes(10)},
       failed("invalid_response")},
      {"no head before the deadline", {.body = R"({"a":1})", .hold = true}, failed("offline")},
      {"200 with a scalar", {.status = 200, .body = "42"}, 42},
      // Any server the client trusts could send these; writing them out for the page used to
      // recurse until the stack ran out.
      {"200 nested 1,000,000 deep", {.status = 200, .body = std::string(1'000'000, '[') + std::string(1'000'000, ']')},
       failed("invalid_response")},
      {"200 nested one past the limit",
       {.status = 200, .body = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')},
       failed("invalid_response")},
      {"409 with an error beside 100,000 levels",
       {.status = 409, .body = R"({"error":"stale","x":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}"},
       failed("invalid_response")},
  };
  start();
  sign_in_as(kOwner);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend.script("GET", "/wallet", c.answer);
    auto outcome = request("wallet", kOwner);
    // The expected value is a number just in the scalar case, so this doubles as the success flag
    // of the row.
    EXPECT_EQ(outcome.ok, c.expected.is_number());
    EXPECT_EQ(outcome.value, c.expected);
  }
}

TEST_F(RequestActions, AnAnswerNestedToTheLimitReachesThePage) {
  // The limit itself is still allowed: kMaxJsonDepth nested arrays come back unchanged, while the
  // table above refuses one level more.
  const std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  start();
  sign_in_as(kOwner);
  backend.script("GET", "/wallet", {.body = deep});
  auto outcome = request("wallet", kOwner);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value.dump(), deep);
}

TEST_F(RequestActions, OnlyWalletAndCatalogGetTheShortDeadline) {
  // The catalog's answer never comes; the sync's comes after the short deadline would have ended.
  auto o = options();
  o.timings.short_deadline = std::chrono::milliseconds(1500);
  start(o);
  sign_in_as(kOwner);
  backend.script("GET", "/catalog?periods=all", {.body = R"({"late":true})", .hold = true});
  // The reply comes after 3000 ms, twice the 1500 ms short deadline, so a sync_full under that
  // deadline would end as offline like the catalog. The catalog reply is held, not delayed, so it
  // cannot arrive in time by chance.
  backend.script("POST", "/sync/v2/exchange", {.body = R"({"late":true})", .delay = std::chrono::milliseconds(3000)});
  EXPECT_EQ(request("catalog", kOwner).value, failed("offline"));
  EXPECT_EQ(request("sync_full", kOwner).value, (Json{{"late", true}}));
}

TEST_F(RequestActions, NoServerMeansOffline) {
  auto o = options();
  o.settings.backend_base_url = "https://127.0.0.1:1/api/mirabont";
  start(o);
  sign_in_as(kOwner);
  EXPECT_EQ(request("sync", kOwner).value, failed("offline"));
}

TEST_F(RequestActions, AnAccountChangeWhileInFlightDropsTheAnswer) {
  start();
  sign_in_as(kOwner);
  backend.script("POST", "/sync/v1/exchange", {.body = "{}", .hold = true});
  Outcome outcome;
  std::thread call([&] { outcome = request("sync", kOwner); });
  // Makes sure the request has left under the old session. Clearing the session sooner could have
  // the call refused before sending, and the in-flight path would go untested.
  ASSERT_TRUE(backend.wait_for_requests(1));
  // The session must be gone before the held answer is released. That answer is a valid 200 with
  // {}, so account_changed comes from a check made after it arrives, not from the answer itself.
  store_session(harness->records().state, std::nullopt);
  backend.release_held();
  call.join();
  EXPECT_EQ(outcome.value, failed("account_changed"));
}

TEST_F(RequestActions, SmokeModeSendsNothing) {
  auto o = options();
  o.smoke = true;
  o.watchdog = std::chrono::hours(1);
  start(o);
  // The list mixes an action open without a session, one that needs it, a sign-in, a logout and an
  // unknown name. All give account_changed although "local" is the signed-out owner, so smoke mode
  // decides before names and session needs count.
  for (const char* action : {"catalog", "logout", "wallet", "google", "nonsense"})
    EXPECT_EQ(request(action, "local").value, failed("account_changed")) << action;
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_FALSE(harness->records().login.flag);
}

TEST_F(RequestActions, UploadAnswersMustCarryTheSameId) {
  start();
  sign_in_as(kOwner);
  const Json body = {{"id", "f1"}, {"data", "AAAA"}};
  struct Case {
    std::string answer;
    bool ok;
  };
  // Extra members such as size are allowed, but the id must be there, be text and equal the one
  // sent. The other answers are valid JSON with status 200 and still become invalid_response.
  for (const Case& c : {Case{R"({"id":"f1","size":3})", true}, Case{R"({"id":"f2"})", false}, Case{"{}", false},
                        Case{R"({"id":1})", false}, Case{R"(["f1"])", false}}) {
    backend.script("POST", "/notes/files", {.body = c.answer});
    auto outcome = request("note_file_upload", kOwner, body);
    EXPECT_EQ(outcome.ok, c.ok) << c.answer;
    if (!c.ok) {
      EXPECT_EQ(outcome.value, failed("invalid_response")) << c.answer;
    }
  }
  // A numeric id in the body never matches a text id in the answer.
  backend.script("POST", "/notes/files", {.body = R"({"id":"1"})"});
  EXPECT_EQ(request("note_file_upload", kOwner, {{"id", 1}}).value, failed("invalid_response"));
}

TEST_F(RequestActions, UploadProgressGoesToThePagesChannel) {
  start();
  sign_in_as(kOwner);
  const std::string channel = "0b6c2a4e-1f0d-4c3e-9a8b-7d6e5f4a3b2c";
  // The rest of the body, {"data":"","id":"f1"}, is 21 bytes, so 149979 characters of data make a
  // body of exactly 150000 bytes.
  Json body = {{"id", "f1"}, {"data", std::string(150000 - 21, 'x')}};
  ASSERT_EQ(body.dump().size(), 150000u);
  backend.script("POST", "/notes/files", {.body = R"({"id":"f1"})"});
  auto outcome = request("note_file_upload", kOwner, body, channel);
  ASSERT_TRUE(outcome.ok) << outcome.value;
  std::vector<Json> sent;
  for (const auto& [id, message] : harness->app.channel_messages) {
    EXPECT_EQ(id, channel);
    sent.push_back(message);
  }
  // The percentages fit steps of 65536 bytes rounded down: 65536 of 150000 is 43, 131072 is 87,
  // and the last piece gives 100. Another body size or step changes these numbers.
  EXPECT_EQ(sent, (std::vector<Json>{43, 87, 100}));
  auto r = backend.requests().back();
  EXPECT_EQ(r.body, body.dump());
  EXPECT_EQ(r.header("Content-Length"), "150000");
  EXPECT_FALSE(r.has_header("Transfer-Encoding"));
  EXPECT_EQ(r.header("Content-Type"), "application/json");

  // A page that cannot take the messages does not stop the upload.
  harness->app.fail_channels = true;
  EXPECT_EQ(request("note_file_upload", kOwner, body, channel).value, (Json{{"id", "f1"}}));
  EXPECT_EQ(backend.requests().back().body, body.dump());
  harness->app.fail_channels = false;

  // Not a channel: refused before sending; progress on other actions is ignored.
  auto count = backend.requests().size();
  EXPECT_EQ(request("note_file_upload", kOwner, body, "nope").value, failed("invalid_request"));
  EXPECT_EQ(backend.requests().size(), count);
  backend.script("POST", "/sync/v1/exchange", {.body = "{}"});
  // Emptied here so that the last check covers just the calls below: a sync with a bad channel and
  // an upload without one, neither of which may send progress.
  harness->app.channel_messages.clear();
  EXPECT_TRUE(request("sync", kOwner, body, "nope").ok);
  EXPECT_TRUE(request("note_file_upload", kOwner, body).ok);
  EXPECT_TRUE(harness->app.channel_messages.empty());
}

TEST_F(RequestActions, RequestWithANumericProgressIsRefusedByTheArgumentReader) {
  start();
  // Calls the bridge with raw arguments because progress is a number here. Action and owner fit a
  // signed-out catalog call, so progress is the cause, and the rejection is the argument reader's,
  // not a failed() code.
  auto outcome = harness->call_and_wait("request", {{"action", "catalog"}, {"owner", "local"}, {"body", {}}, {"progress", 5}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value, platform::invalid_argument_rejection("request", "progress"));
}

TEST_F(RequestActions, LogoutClearsAtOnceAndTellsTheBackendInTheBackground) {
  start();
  keychain->put(write_session_json({kOwner, kToken, std::nullopt}));
  sign_in_as(kOwner);
  EXPECT_EQ(request("logout", "local").value, failed("account_changed"));
  EXPECT_TRUE(current_session(harness->records().state));

  // The backend refuses with 401, yet the page still gets {}: the local sign-out does not depend
  // on the reply.
  backend.script("POST", "/logout", {.status = 401, .body = R"({"error":"gone"})"});
  auto outcome = request("logout", kOwner);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, Json::object());
  EXPECT_FALSE(current_session(harness->records().state));
  EXPECT_FALSE(keychain->item());
  EXPECT_EQ(vault(), "no");
  // The page may have its answer before the backend has been told, so the test must wait before it
  // looks at the request.
  ASSERT_TRUE(backend.wait_for_requests(1));
  auto r = backend.requests().back();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, std::string(BackendDouble::kApiPath) + "/logout");
  EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(r.body, "{}");

  // Signed out: nothing to tell.
  EXPECT_EQ(request("logout", "local").value, Json::object());
  harness.reset();  // waits for background tasks
  EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(RequestActions, LogoutWithAnUnreachableBackendStillSignsOut) {
  auto o = options();
  o.settings.backend_base_url = "https://127.0.0.1:1/api/mirabont";
  start(o);
  sign_in_as(kOwner);
  EXPECT_EQ(request("logout", kOwner).value, Json::object());
  EXPECT_FALSE(current_session(harness->records().state));
  // With the session gone "local" is the owner again, so wallet fails for want of a session and
  // not with account_changed.
  EXPECT_EQ(request("wallet", "local").value, failed("unauthorized"));
}

}  // namespace
}  // namespace mirabont::testing
