// The calendar store through the real `load` and `save` commands on real database files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "codecs/strict_json.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;

Json workspace(int cursor = 0) { return {{"plans", Json::object()}, {"notes", Json::array()}, {"cursor", cursor}}; }

class StoreTest : public ::testing::Test {
 protected:
  SetupOptions options() {
    SetupOptions o;
    o.data_dir = (dir.path() / "data").string();
    return o;
  }
  Outcome save(const Json& version, const Json& data, const std::string& owner = "local") {
    return h.call("save", {{"owner", owner}, {"version", version}, {"data", data}});
  }
  // `save` as the page sends it: the document's own text inside the message.
  std::string save_message(std::int64_t version, const std::string& data) {
    return h.message(R"({"cmd":"save","args":{"owner":"local","version":)" + std::to_string(version) +
                     R"(,"data":)" + data + "}}");
  }
  std::string stored_payload() {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h.records().state.db, "SELECT payload FROM calendars WHERE owner='local'", -1, &s, nullptr);
    std::string payload = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
    sqlite3_finalize(s);
    return payload;
  }
  // The row's payload replaced outside the program, and read back byte for byte.
  void set_payload(const std::string& bytes) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h.records().state.db, "UPDATE calendars SET payload=? WHERE owner='local'", -1, &s,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text64(s, 1, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
  }
  std::string stored_bytes() {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h.records().state.db, "SELECT payload FROM calendars WHERE owner='local'", -1, &s, nullptr);
    std::string bytes;
    if (sqlite3_step(s) == SQLITE_ROW)
      bytes.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
    sqlite3_finalize(s);
    return bytes;
  }
  TempDir dir;
  Harness h{options()};
};

TEST_F(StoreTest, NewStoreLoadsEmptyThenKeepsTheFirstSave) {
  auto empty = h.call("load");
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.value, (Json{{"data", nullptr}, {"version", 0}, {"owner", "local"}, {"email", nullptr}, {"smoke", false}}));

  auto first = save(0, workspace(3));
  ASSERT_TRUE(first.ok) << first.value;
  EXPECT_EQ(first.value, 1);
  auto loaded = h.call("load");
  EXPECT_EQ(loaded.value["version"], 1);
  EXPECT_EQ(loaded.value["data"], workspace(3));
}

TEST_F(StoreTest, VersionRule) {
  struct Step {
    Json version;
    bool ok;
    Json answer;
  };
  // Each row runs after the one before it on the same store.
  const Step steps[] = {
      {0, true, 1},   {0, false, "stale_window"},  // a second first save
      {1, true, 2},   {2, true, 3},   {3, true, 4},
      {2, false, "stale_window"},                  // a window behind the row
      {5, false, "stale_window"}, {-1, false, "stale_window"},
      {4, true, 5},
  };
  for (const auto& step : steps) {
    auto out = save(step.version, workspace());
    EXPECT_EQ(out.ok, step.ok) << "version " << step.version;
    EXPECT_EQ(out.value, step.answer) << "version " << step.version;
  }
  EXPECT_EQ(h.call("load").value["version"], 5);
}

TEST_F(StoreTest, VersionOnAnOwnerWithoutARowCreatesNothing) {
  EXPECT_EQ(save(5, workspace()).value, "stale_window");
  EXPECT_EQ(h.call("load").value["version"], 0);
  EXPECT_EQ(h.call("load").value["data"], nullptr);
}

TEST_F(StoreTest, ShapeCheckRefusesBeforeWriting) {
  ASSERT_TRUE(save(0, workspace()).ok);
  const Json bad[] = {
      Json::array(), nullptr, "text",
      {{"plans", Json::object()}, {"notes", Json::array()}, {"cursor", 1.5}},
      {{"plans", Json::object()}, {"notes", Json::array()}, {"cursor", -1}},
      {{"plans", Json::object()}, {"notes", Json::array()}, {"cursor", "3"}},
      {{"plans", Json::object()}, {"notes", Json::array()}},
      {{"plans", Json::array()}, {"notes", Json::array()}, {"cursor", 0}},
      {{"plans", Json::object()}, {"notes", Json::object()}, {"cursor", 0}},
  };
  for (const auto& data : bad) {
    auto out = save(1, data);
    EXPECT_FALSE(out.ok) << data;
    EXPECT_EQ(out.value, "invalid_snapshot") << data;
  }
  EXPECT_EQ(h.call("load").value["version"], 1);
}

TEST_F(StoreTest, CursorAcceptsTheWholeUnsignedRange) {
  Json data = workspace();
  data["cursor"] = std::numeric_limits<std::uint64_t>::max();
  EXPECT_TRUE(save(0, data).ok);
}

TEST_F(StoreTest, PayloadIsCompactWithMembersInByteOrder) {
  Json data = Json::parse(R"({"notes":[{"z":1,"a":{"y":2,"B":3}}],"plans":{"é":1,"Z":2,"a":3},"cursor":0,"x":1.25})");
  ASSERT_TRUE(save(0, data).ok);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h.records().state.db, "SELECT payload FROM calendars WHERE owner='local'", -1, &s, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  std::string payload(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  EXPECT_EQ(payload, R"({"cursor":0,"notes":[{"a":{"B":3,"y":2},"z":1}],"plans":{"Z":2,"a":3,"é":1},"x":1.25})");
  EXPECT_EQ(h.call("load").value["data"], data);
}

// The page's text of a document, with members in the page's order, saved through the
// message: the row holds exactly what the library's writer makes of the document's value,
// the same row that the value saved through the command gives, and it loads as that value.
TEST_F(StoreTest, ThePagesTextIsStoredAsTheWriterWritesItsValue) {
  const std::string documents[] = {
      R"({"plans":{"b":{"value":{"kind":"event","title":"Caf\u00e9\n","at":1767225600000},"rev":0,"base":null},)"
      R"("a":{"rev":2,"pending":"x"}},"notes":[],"cursor":7,"enabled":false})",
      R"( { "cursor" : -0 , "notes" : [ 1.50 , 1E2 , -1.0e-2 ] , "plans" : { } , "x" : "\/\ud83d\ude00\u001F" } )",
      R"({"cursor":1,"notes":[],"plans":{},"cursor":2,"pl\u0061ns":{"z":{}}})",  // the last of a name counts
  };
  std::int64_t version = 0;
  for (const auto& document : documents) {
    SCOPED_TRACE(document);
    auto value = read_json(document);
    ASSERT_TRUE(value.ok());
    std::string expected = write_json(value.value);
    ASSERT_EQ(save_message(version, document), "{\"ok\":" + std::to_string(version + 1) + "}");
    ++version;
    EXPECT_EQ(stored_payload(), expected);
    EXPECT_EQ(h.call("load").value["data"], value.value);
    ASSERT_TRUE(save(version++, value.value).ok);
    EXPECT_EQ(stored_payload(), expected);
  }
}

// The shape check on the page's text takes members as the reader would: the last of a
// repeated name, names with escapes, numbers by the type the reader gives them.
TEST_F(StoreTest, ShapeCheckOnThePagesText) {
  ASSERT_TRUE(save(0, workspace()).ok);
  const std::pair<const char*, bool> cases[] = {
      {R"({"plans":{},"notes":[],"cursor":-0})", true},
      {R"({"plans":{},"notes":[],"cursor":18446744073709551615})", true},
      {R"({"plans":{},"notes":[],"cursor":18446744073709551616})", false},
      {R"({"plans":{},"notes":[],"cursor":1e0})", false},
      {R"({"plans":{},"notes":[],"cursor":1.0})", false},
      {R"({"plans":{},"notes":[],"cursor":-1})", false},
      {R"({"plans":{},"notes":[],"cursor":"3"})", false},
      {R"({"plans":{},"notes":[],"cursor":null})", false},
      {R"({"plans":{},"notes":[],"cursor":"x","cursor":0})", true},
      {R"({"plans":{},"notes":[],"cursor":0,"cursor":-1})", false},
      {R"({"plans":{},"notes":[],"cursor":0,"pl\u0061ns":[]})", false},
      {R"({"plans":{},"n\u006ftes":[],"cursor":0})", true},
      {R"({"plans":{},"cursor":0})", false},
      {R"({"plans":[],"notes":[],"cursor":0})", false},
      {"[]", false}, {"null", false}, {R"("text")", false}, {"0", false},
  };
  std::int64_t version = 1;
  for (const auto& [data, accepted] : cases) {
    SCOPED_TRACE(data);
    if (accepted) {
      EXPECT_EQ(save_message(version, data), "{\"ok\":" + std::to_string(version + 1) + "}");
      ++version;
    } else {
      EXPECT_EQ(save_message(version, data), R"({"err":"invalid_snapshot"})");
    }
  }
  EXPECT_EQ(h.call("load").value["version"], version);
}

// Every refusal of a `save` message, before and after the document is looked at, leaves the
// row as it was.
TEST_F(StoreTest, SaveMessagesAreRefusedWithTheirCodes) {
  ASSERT_TRUE(save(0, workspace(4)).ok);
  std::string before = stored_payload();
  const std::string w = R"({"plans":{},"notes":[],"cursor":0})";
  auto invalid = [](const char* key) { return R"({"err":"invalid args `)" + std::string(key) + "` for command `save`\"}"; };
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":"save","args":{"owner":"local","version":1.0,"data":)" + w + "}}", invalid("version")},
      {R"({"cmd":"save","args":{"owner":"local","version":"1","data":)" + w + "}}", invalid("version")},
      {R"({"cmd":"save","args":{"owner":"local","version":1}})", invalid("data")},
      {R"({"cmd":"save","args":{"owner":1,"version":1,"data":)" + w + "}}", invalid("owner")},
      {R"({"cmd":"save","args":[]})", invalid("owner")},
      {R"({"cmd":"save"})", invalid("owner")},
      {R"({"cmd":"save","args":{"owner":"someone","version":1,"data":)" + w + "}}", R"({"err":"account_changed"})"},
      {R"({"cmd":"save","args":{"owner":"local","version":5,"data":)" + w + "}}", R"({"err":"stale_window"})"},
      {R"({"cmd":"save","args":{"owner":"local","version":0,"data":)" + w + "}}", R"({"err":"stale_window"})"},
      {R"({"cmd":"save","args":{"owner":"local","version":1,"data":{"plans":{},"notes":["\ud800"],"cursor":0}}})",
       R"({"err":"malformed bridge message"})"},
      {R"({"cmd":"save","args":{"owner":"local","version":1,"data":)" + w + "}", R"({"err":"malformed bridge message"})"},
  };
  for (const auto& [message, reply] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(h.message(message), reply);
    EXPECT_EQ(stored_payload(), before);
  }
  EXPECT_EQ(h.call("load").value["version"], 1);
}

// `load` and `local_data` hand on the stored text as it is when it is in the stored form, and
// write it anew when it is not (a row edited outside the program), so the page always gets
// the same value with every object's members in byte order.
TEST_F(StoreTest, LoadAnswersTheStoredFormWhateverTheRowHolds) {
  ASSERT_TRUE(save(0, workspace()).ok);
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cursor":0,"notes":[],"plans":{"é":"\n"}})", R"({"cursor":0,"notes":[],"plans":{"é":"\n"}})"},
      {R"( { "plans" : {}, "notes":[ ], "cursor":0 } )", R"({"cursor":0,"notes":[],"plans":{}})"},
      {R"({"b":"\u00e9\/","a":1e2,"b":[1.50,-0]})", R"({"a":100.0,"b":[1.5,0]})"},
      {"\xEF\xBB\xBF[1]", "[1]"},
      {R"("just text")", R"("just text")"},
  };
  for (const auto& [stored, answered] : cases) {
    SCOPED_TRACE(stored);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h.records().state.db, "UPDATE calendars SET payload=? WHERE owner='local'", -1, &s,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(s, 1, stored.data(), static_cast<int>(stored.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    EXPECT_EQ(h.message(R"({"cmd":"load","args":{}})"),
              R"({"ok":{"data":)" + answered + R"(,"email":null,"owner":"local","smoke":false,"version":1}})");
    EXPECT_EQ(h.message(R"({"cmd":"local_data"})"), R"({"ok":)" + answered + "}");
  }
}

// A payload edited outside the program into text that is not JSON is reported and kept as it
// is, and the next save with the row's version repairs it. A zero byte ends the library's
// reading of a text, so valid JSON before one must not pass for the whole.
TEST_F(StoreTest, PayloadEditedIntoNonJsonIsReportedKeptAndRepairedBySave) {
  using namespace std::string_literals;
  ASSERT_TRUE(save(0, workspace()).ok);
  const std::string cases[] = {
      "{broken"s,
      R"({"cursor":0,"notes":[],"plans":{}})"s + '\0' + R"(,"more":1})",
      R"( {"plans":{},"notes":[],"cursor":0} )"s + '\0',
      "\0"s,
  };
  std::int64_t version = 1;
  for (const auto& stored : cases) {
    SCOPED_TRACE(::testing::PrintToString(stored));
    set_payload(stored);
    auto loaded = h.call("load");
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.value, "invalid_storage");
    EXPECT_EQ(h.call("local_data").value, "invalid_storage");
    EXPECT_EQ(stored_bytes(), stored) << "the row is kept as it was";
    EXPECT_EQ(save(version, workspace(9)).value, version + 1);
    ++version;
    EXPECT_EQ(h.call("load").value["data"]["cursor"], 9);
  }
}

// A failure inside the write transaction (the statement, or the commit) answers
// "write_failed", leaves the row as it was and the connection outside any transaction, so
// the next save on the same connection goes through. Failures are injected with temporary
// triggers of the test's own.
TEST_F(StoreTest, WriteFailuresRollBackAndTheNextSaveSucceeds) {
  sqlite3* db = h.records().state.db;
  auto exec = [db](const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; };
  struct Case {
    const char* what;
    const char* inject;
  };
  const Case cases[] = {
      {"the INSERT fails", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON calendars BEGIN SELECT RAISE(ABORT,'no'); END"},
      {"the UPDATE fails", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON calendars BEGIN SELECT RAISE(ABORT,'no'); END"},
      // A deferred foreign key breaks only at COMMIT, which then fails and leaves the
      // transaction open.
      {"the COMMIT fails",
       "PRAGMA foreign_keys=ON; CREATE TEMP TABLE parent(id INTEGER PRIMARY KEY);"
       "CREATE TEMP TABLE child(p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
       "CREATE TEMP TRIGGER refuse AFTER UPDATE ON calendars BEGIN INSERT INTO child VALUES(1); END"},
  };
  std::int64_t version = 0;  // the first case writes the row, the others raise it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto before = h.call("load").value;
    exec(c.inject);
    EXPECT_EQ(save(version, workspace(7)).value, "write_failed");
    EXPECT_TRUE(sqlite3_get_autocommit(db)) << "the transaction was left open";
    EXPECT_EQ(h.call("load").value, before);
    exec("DROP TRIGGER temp.refuse");
    EXPECT_EQ(save(version, workspace(static_cast<int>(version))).value, version + 1);
    ++version;
  }
  EXPECT_EQ(h.call("load").value["version"], 3);
}

// The SELECT failing, or a column that is not of its type, answers "read_failed".
TEST_F(StoreTest, ReadFailuresAnswerReadFailed) {
  ASSERT_TRUE(save(0, workspace()).ok);
  sqlite3* db = h.records().state.db;
  auto exec = [db](const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; };
  const std::pair<const char*, const char*> cases[] = {
      {"ALTER TABLE calendars RENAME TO kept", "ALTER TABLE kept RENAME TO calendars"},
      {"UPDATE calendars SET version='one'", "UPDATE calendars SET version=1"},
  };
  for (const auto& [damage, repair] : cases) {
    SCOPED_TRACE(damage);
    exec(damage);
    EXPECT_EQ(h.call("load").value, "read_failed");
    EXPECT_EQ(h.call("local_data").value, "read_failed");
    exec(repair);
    EXPECT_EQ(h.call("load").value["version"], 1);
  }
}

// A sign-in or sign-out that ends while `load` reads the row (injected from SQLite's trace of
// the statement) cannot pair one account's owner with another's e-mail: both come from the
// session as it was when `load` began.
TEST_F(StoreTest, LoadPairsTheOwnerWithItsOwnEmail) {
  const std::optional<Session> ann = Session{"acct-ann", "t1", std::string("ann@example.test")};
  const std::pair<const char*, std::optional<Session>> cases[] = {
      {"another account signs in", Session{"acct-bob", "t2", std::string("bob@example.test")}},
      {"the account signs out", std::nullopt},
  };
  AppState& state = h.records().state;
  for (const auto& [what, next] : cases) {
    SCOPED_TRACE(what);
    {
      std::lock_guard guard(state.session_lock);
      state.session = ann;
    }
    struct Swap {
      AppState* state;
      std::optional<Session> next;
      bool done = false;
    } swap{&state, next};
    sqlite3_trace_v2(
        state.db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
          auto* swap = static_cast<Swap*>(context);
          if (!swap->done && std::string_view(static_cast<const char*>(sql)).starts_with("SELECT version,payload")) {
            std::lock_guard guard(swap->state->session_lock);
            swap->state->session = swap->next;
            swap->done = true;
          }
          return 0;
        },
        &swap);
    auto loaded = h.call("load");
    sqlite3_trace_v2(state.db, 0, nullptr, nullptr);
    ASSERT_TRUE(swap.done) << "the row was read without the trace";
    ASSERT_TRUE(loaded.ok) << loaded.value;
    EXPECT_EQ(loaded.value["owner"], "acct-ann");
    EXPECT_EQ(loaded.value["email"], "ann@example.test");
  }
}

TEST_F(StoreTest, OwnerOtherThanTheCurrentOneIsRefused) {
  EXPECT_EQ(save(0, workspace(), "someone").value, "account_changed");
  {
    std::lock_guard guard(h.records().state.session_lock);
    h.records().state.session = Session{"acct-1", "token", std::string("a@example.test")};
  }
  EXPECT_EQ(save(0, workspace(), "local").value, "account_changed");
  EXPECT_EQ(save(0, workspace(), "acct-1").value, 1);
  auto loaded = h.call("load").value;
  EXPECT_EQ(loaded["owner"], "acct-1");
  EXPECT_EQ(loaded["email"], "a@example.test");
  EXPECT_EQ(loaded["version"], 1);
}

// Two connections on one file: a held write lock answers "busy" after the 4 s busy timeout,
// and a second window's save behind the row answers "stale_window".
TEST_F(StoreTest, SecondConnectionOnTheSameFile) {
  ASSERT_TRUE(save(0, workspace()).ok);
  Harness other(options());
  EXPECT_EQ(other.call("save", {{"owner", "local"}, {"version", 0}, {"data", workspace()}}).value, "stale_window");
  ASSERT_EQ(other.call("save", {{"owner", "local"}, {"version", 1}, {"data", workspace(1)}}).value, 2);
  EXPECT_EQ(save(1, workspace(2)).value, "stale_window");

  ASSERT_EQ(sqlite3_exec(other.records().state.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(save(2, workspace(3)).value, "busy");
  ASSERT_EQ(sqlite3_exec(other.records().state.db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(save(2, workspace(3)).value, 3);
}

TEST(StoreSmokeMode, InMemoryStoreReportsSmoke) {
  SetupOptions o;
  o.smoke = true;
  o.watchdog = std::chrono::hours(1);
  Harness h(o);
  auto loaded = h.call("load");
  EXPECT_EQ(loaded.value["smoke"], true);
  EXPECT_EQ(loaded.value["owner"], "local");
  EXPECT_EQ(h.call("save", {{"owner", "local"}, {"version", 0}, {"data", workspace()}}).value, 1);
}

}  // namespace
}  // namespace mirabont::testing
