#pragma once
// A program set up against the backend double, with an in-memory keychain and bounded waits,
// for the tests of `request`, `report_usage` and the sign-in.
#include <gtest/gtest.h>

#include "backend/keychain.h"
#include "backend_double.h"
#include "memory_credential_store.h"
#include "test_support.h"

namespace mirabont::testing {

inline constexpr const char* kToken = "tok-Secret-7f3a9c";

class BridgeFixture : public ::testing::Test {
 protected:
  SetupOptions options() {
    SetupOptions o;
    o.data_dir = dir.path().string();
    o.credentials = keychain;
    o.http.extra_root_pem = HttpsTestServer::authority_pem();
    o.settings.backend_base_url = backend.backend_url();
    o.settings.usage_url = backend.usage_url();
    // Wide enough for a TLS handshake under a sanitizer on a loaded machine; a test of the
    // deadline itself gives an answer that never comes and may shorten them.
    o.timings.short_deadline = std::chrono::seconds(8);
    o.timings.usage_deadline = std::chrono::seconds(8);
    return o;
  }
  // (Re)starts the program on the same data directory and keychain.
  Harness& start(std::optional<SetupOptions> with = std::nullopt) {
    harness.reset();
    harness = std::make_unique<Harness>(with ? *with : options());
    return *harness;
  }
  void sign_in_as(const std::string& owner, std::optional<std::string> email = std::nullopt) {
    std::lock_guard guard(harness->records().state.session_lock);
    harness->records().state.session = Session{owner, kToken, std::move(email)};
  }
  Outcome request(const std::string& action, const std::string& owner,
                  const platform::Json& body = platform::Json::object(),
                  const platform::Json& progress = nullptr) {
    platform::Json args{{"action", action}, {"owner", owner}, {"body", body}};
    if (!progress.is_null()) args["progress"] = progress;
    auto outcome = harness->call_and_wait("request", args);
    EXPECT_TRUE(outcome.answered) << action;
    EXPECT_EQ(outcome.value.dump().find(kToken), std::string::npos) << "the token reached the page";
    return outcome;
  }
  std::optional<std::string> vault() {
    AppState& state = harness->records().state;
    std::lock_guard guard(state.db_lock);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(state.db, "SELECT value FROM preferences WHERE name='vault'", -1, &s, nullptr);
    std::optional<std::string> value;
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_TEXT)
      value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return value;
  }

  TempDir dir;
  BackendDouble backend;
  std::shared_ptr<MemoryCredentialStore> keychain = std::make_shared<MemoryCredentialStore>();
  std::unique_ptr<Harness> harness;
};

inline platform::Json failed(const std::string& code) { return code; }

}  // namespace mirabont::testing
