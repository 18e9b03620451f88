// The smoke-test switch, the application context, and setup on real folders.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "config/context.h"
#include "main/run_app.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

TEST(SmokeSwitch, MatchesOnlyTheExactArgument) {
  struct Case {
    std::vector<const char*> args;
    bool smoke;
  };
  const Case cases[] = {
      {{"/usr/bin/mirabont"}, false},
      {{"/usr/bin/mirabont", "--smoke-test"}, true},
      {{"/usr/bin/mirabont", "--other", "x", "--smoke-test"}, true},
      {{"--smoke-test"}, true},  // the program's own path takes part in the scan
      {{"/usr/bin/mirabont", "--smoke-test=1"}, false},
      {{"/usr/bin/mirabont", "--Smoke-Test"}, false},
      {{"/usr/bin/mirabont", "-smoke-test"}, false},
      {{"/usr/bin/mirabont", "--smoke-tes"}, false},
      {{"/usr/bin/mirabont", "\xff\xfe", "--smoke-test"}, true},  // bytes that are not text do not stop the scan
      {{}, false},
  };
  // An empty argument list is a valid input and gives false; the message must then avoid `back()`.
  for (const auto& c : cases) EXPECT_EQ(smoke_flag(c.args), c.smoke) << (c.args.empty() ? "" : c.args.back());
}

TEST(Context, IdentityAndWindow) {
  auto ctx = config::build_context();
  EXPECT_EQ(ctx.identity.product_name, "Mirabont");
  EXPECT_EQ(ctx.identity.identifier, "com.mirabont.desktop");
  EXPECT_EQ(ctx.identity.version.major, 0u);
  EXPECT_EQ(ctx.identity.version.minor, 1u);
  EXPECT_EQ(ctx.identity.version.patch, 6u);
  EXPECT_EQ(ctx.window.label, "main");
  EXPECT_EQ(ctx.window.title, "Mirabont");
  EXPECT_EQ(std::pair(ctx.window.width, ctx.window.height), std::pair(1320, 860));
  EXPECT_EQ(std::pair(ctx.window.min_width, ctx.window.min_height), std::pair(820, 620));
  EXPECT_FALSE(ctx.window.shell_handles_file_drops);
  EXPECT_EQ(ctx.window_icon_rgba.size(), 4096u);
  EXPECT_TRUE(ctx.capability.permissions.empty());
}

TEST(Context, SemanticVersionParse) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The refused rows include a leading zero in a number ("01.2.3") or in a numeric pre-release
  // part ("-01"), a wrong count of numbers, and a hyphen with nothing after it.
  const Case cases[] = {{"0.1.6", true},   {"1.2.3-rc.1+b5", true}, {"01.2.3", false}, {"1.2", false},
                        {"1.2.3.4", false}, {"1.2.x", false},       {"1.2.3-", false}, {"1.2.3-01", false},
                        {"", false}};
  for (const auto& c : cases) EXPECT_EQ(config::parse_semantic_version(c.text).has_value(), c.ok) << c.text;
}

// The mask drops the file type but keeps the set-id and sticky bits, so a comparison with 0700
// also shows that none of those is set.
unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// Joins the first column of all rows with commas. The queries given to it must not yield NULL
// there. A statement that fails to prepare gives an empty string, which then fails the caller's
// comparison.
std::string query_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  std::string out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    if (!out.empty()) out += ",";
    out += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  return out;
}

TEST(Setup, FreshFolderGetsAPrivateDirectoryBothTablesAndWal) {
  TempDir dir;
  auto data = dir.path() / "nested" / "com.mirabont.desktop";
  SetupOptions o;
  o.data_dir = data.string();
  {
    // The inner scope closes this first run, and its database connection with it, before the
    // second one opens the same folder.
    Harness h(o);
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_TRUE(std::filesystem::exists(data / "calendar.sqlite"));
    auto* db = h.records().state.db;
    EXPECT_EQ(query_text(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"), "calendars,preferences");
    EXPECT_EQ(query_text(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_text(db, "PRAGMA synchronous"), "2");  // FULL
    // A first save is sent with version 0 and answers 1. The second start must load that same 1,
    // which shows that opening an existing store keeps its rows.
    EXPECT_EQ(h.call("save", {{"owner", "local"}, {"version", 0}, {"data", {{"plans", platform::Json::object()}, {"notes", platform::Json::array()}, {"cursor", 0}}}}).value, 1);
  }
  // A second start changes nothing in the data.
  Harness again(o);
  EXPECT_EQ(again.call("load").value["version"], 1);
}

TEST(Setup, ExistingDirectoryIsResetToOwnerOnly) {
  TempDir dir;
  auto data = dir.path() / "data";
  std::filesystem::create_directory(data);
  // The mode is set explicitly because the one from `create_directory` depends on the umask.
  // Starting from 0755 makes sure that setup has something to change.
  chmod(data.c_str(), 0755);
  SetupOptions o;
  o.data_dir = data.string();
  Harness h(o);
  EXPECT_EQ(mode_of(data), 0700u);
}

TEST(Setup, FailuresAreReported) {
  TempDir dir;
  auto data = dir.path() / "data";
  std::filesystem::create_directory(data);
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // setup opens the file.
  std::ofstream(data / "calendar.sqlite") << "this is not a database, just some text that is long enough to have a header";
  SetupOptions o;
  o.data_dir = data.string();
  // Called directly, without a `Harness`, because the result of the failed setup is what is
  // checked: no records, and an error that names what went wrong.
  auto result = setup_app(o);
  EXPECT_FALSE(result.records);
  EXPECT_NE(result.error.find("calendar.sqlite"), std::string::npos) << result.error;

  std::ofstream(dir.path() / "plain-file") << "x";
  // A regular file stands where a parent directory is needed, so creating the folder fails
  // whatever rights the test runs with, even as root.
  o.data_dir = (dir.path() / "plain-file" / "sub").string();
  result = setup_app(o);
  EXPECT_FALSE(result.records);
  EXPECT_NE(result.error.find("data directory"), std::string::npos) << result.error;
}

// The vault preference must read exactly "yes" before the keychain is asked at all.
class FixedStore final : public platform::CredentialStore {
 public:
  explicit FixedStore(std::optional<std::string> secret) : secret_(std::move(secret)) {}
  std::optional<std::string> read_password(const std::string& service, const std::string& account) override {
    // Counted before the names are compared, so a request for some other item shows up too, and 0
    // means that the store was not asked at all.
    ++reads;
    if (service != "com.mirabont.desktop" || account != "account") return std::nullopt;
    return secret_;
  }
  bool write_password(const std::string&, const std::string&, const std::string&) override { return false; }
  bool delete_item(const std::string&, const std::string&) override { return false; }
  int reads = 0;

 private:
  std::optional<std::string> secret_;
};

TEST(Setup, SessionRestoreFollowsTheVaultPreference) {
  struct Case {
    const char* vault_sql;  // statement run before the second start, or nullptr
    const char* secret;
    bool signed_in;
  };
  // The first four rows have a usable secret but no exact "yes", so the preference alone keeps the
  // user signed out. The next two have the "yes" but a secret without a token, or no secret at
  // all. Only the last row meets both conditions.
  const Case cases[] = {
      {nullptr, R"({"owner":"o1","token":"t"})", false},
      {"INSERT INTO preferences VALUES('vault','no')", R"({"owner":"o1","token":"t"})", false},
      {"INSERT INTO preferences VALUES('vault','Yes')", R"({"owner":"o1","token":"t"})", false},
      {"INSERT INTO preferences VALUES('vault',NULL)", R"({"owner":"o1","token":"t"})", false},
      {"INSERT INTO preferences VALUES('vault','yes')", R"({"owner":"o1"})", false},
      {"INSERT INTO preferences VALUES('vault','yes')", nullptr, false},
      {"INSERT INTO preferences VALUES('vault','yes')", R"({"owner":"o1","token":"t","email":"e@x.test"})", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    SetupOptions o;
    o.data_dir = (dir.path() / "data").string();
    {
      // This first run creates the tables, so that the preference row can be inserted, and is
      // closed before the run under test starts.
      Harness first(o);
      if (c.vault_sql) {
        ASSERT_EQ(sqlite3_exec(first.records().state.db, c.vault_sql, nullptr, nullptr, nullptr), SQLITE_OK);
      }
    }
    // A null `secret` becomes an empty optional, the store's answer for a missing item.
    auto store = std::make_shared<FixedStore>(c.secret ? std::optional<std::string>(c.secret) : std::nullopt);
    o.credentials = store;
    Harness h(o);
    auto boot = h.call("load").value;
    EXPECT_EQ(boot["owner"], c.signed_in ? "o1" : "local") << (c.vault_sql ? c.vault_sql : "no row") << " / "
                                                          << (c.secret ? c.secret : "no item");
    if (c.signed_in) {
      EXPECT_EQ(boot["email"], "e@x.test");
    }
  }
}

TEST(Setup, SmokeModeRestoresNothingAndWritesNothing) {
  TempDir dir;
  auto store = std::make_shared<FixedStore>(R"({"owner":"o1","token":"t"})");
  SetupOptions o;
  o.smoke = true;
  o.watchdog = std::chrono::hours(1);
  o.data_dir = (dir.path() / "data").string();
  o.credentials = store;
  Harness h(o);
  EXPECT_EQ(store->reads, 0);
  // Checked while the harness is still alive, so the folder was never created, as opposed to being
  // removed at the end.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
  EXPECT_EQ(h.call("load").value["owner"], "local");
}

}  // namespace
}  // namespace mirabont::testing
