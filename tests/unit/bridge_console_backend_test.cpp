// The bridge console against the backend double: its endpoint and trust options, progress
// lines, a session bus without any Secret Service (the session then lasts one run), and no
// line of output that carries the token.
#include <gtest/gtest.h>

#include <fstream>

#include "backend_double.h"
#include "console_session.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;

const std::string kToken = "tok-Secret-console-41";

class ConsoleBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.path() / "root.pem") << HttpsTestServer::authority_pem();
    backend.script("POST", "/auth/email/verify",
                   {.body = R"({"token":")" + kToken + R"(","wallet":{"id":"acct-c","email":"c@example.com"}})"});
    backend.script("POST", "/notes/files", {.body = R"({"id":"f1"})"});
    backend.script("POST", "/logout", {.body = "{}"});
  }
  // The console on a bus address where nothing listens: no Secret Service at all.
  std::vector<std::string> argv() {
    // env removes DISPLAY and points the bus at a path that is not created. --extra-root and its
    // file stay last, because RefusesAnUnreadableRootFile replaces args.back().
    return {"/usr/bin/env", "-u", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.path() / "no-bus").string(),
            BRIDGE_CONSOLE_PATH, "--data-dir", (dir.path() / "data").string(), "--backend-url", backend.backend_url(),
            "--usage-url", backend.usage_url(), "--extra-root", (dir.path() / "root.pem").string()};
  }
  TempDir dir;
  BackendDouble backend;
};

TEST_F(ConsoleBackend, WithoutASecretServiceTheSessionLastsOneRun) {
  const std::string channel = "5b1f3c0e-8d2a-4e6b-9c7d-1a2b3c4d5e6f";
  {
    ConsoleSession console(argv());
    auto verified = console.ask({{"id", 1}, {"cmd", "request"}, {"args", {{"action", "verify"}, {"owner", "local"}, {"body", {{"code", "1"}}}}}});
    EXPECT_EQ(verified["ok"], (Json{{"persistent", false}})) << verified;
    auto load = console.ask({{"id", 2}, {"cmd", "load"}});
    EXPECT_EQ(load["ok"]["owner"], "acct-c");
    auto upload = console.ask({{"id", 3},
                               {"cmd", "request"},
                               {"args", {{"action", "note_file_upload"}, {"owner", "acct-c"}, {"body", {{"id", "f1"}, {"data", std::string(70000, 'a')}}}, {"progress", channel}}}});
    EXPECT_EQ(upload["ok"], (Json{{"id", "f1"}})) << upload;
    std::vector<Json> progress;
    // Replies and progress messages share the output; a line with "channel" is progress.
    for (const auto& line : console.lines) {
      auto parsed = Json::parse(line);
      if (parsed.contains("channel")) {
        EXPECT_EQ(parsed["channel"], channel);
        progress.push_back(parsed["message"]);
      }
    }
    // The body is 70000 characters of data plus 21 bytes of JSON around them, 70021 in all. The
    // first 65536 bytes are 93 percent rounded down, and the remainder gives 100.
    EXPECT_EQ(progress, (std::vector<Json>{93, 100}));
    backend.script_usage({.status = 204, .body = ""});
    Json batch = {{"session", channel}, {"events", Json::array({{{"seq", 1}, {"event", "open"}}})}};
    auto usage = console.ask({{"id", 5}, {"cmd", "report_usage"}, {"args", {{"batch", batch}}}});
    EXPECT_EQ(usage["ok"], true) << usage;
    // Read before logout is asked for, so the usage report is still the newest request.
    EXPECT_EQ(backend.requests().back().target, "/api/mirabont/usage");
    EXPECT_EQ(console.ask({{"id", 4}, {"cmd", "request"}, {"args", {{"action", "logout"}, {"owner", "acct-c"}, {"body", Json::object()}}}})["ok"],
              Json::object());
    EXPECT_EQ(console.finish(), 0);
    // Searched after finish(), so that lines written during shutdown are covered too.
    for (const auto& line : console.lines) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
  // The bearer token went to the backend, never to the output.
  bool bearer_seen = false;
  for (const auto& r : backend.requests()) bearer_seen |= r.header("Authorization") == "Bearer " + kToken;
  // Shows that the token was in use during the run; without this, its absence from the output
  // would prove little.
  EXPECT_TRUE(bearer_seen);

  ConsoleSession again(argv());
  EXPECT_EQ(again.ask({{"id", 1}, {"cmd", "load"}})["ok"]["owner"], "local");
}

TEST_F(ConsoleBackend, RefusesAnUnreadableRootFile) {
  auto args = argv();
  // Replaces the file after --extra-root and leaves the other arguments as they were, so the exit
  // code comes from the missing file.
  args.back() = (dir.path() / "missing.pem").string();
  EXPECT_EQ(run_process(args).exit_code, 64);
}

}  // namespace
}  // namespace mirabont::testing
