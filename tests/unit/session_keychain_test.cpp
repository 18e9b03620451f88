// The session record's JSON, the UUID forms, `store_session` with its `vault` rule, and the
// start-up restore, over an in-memory keychain.
#include "bridge_fixture.h"
#include "codecs/uuid_text.h"

namespace mirabont::testing {
namespace {

// Follows a session from its JSON text through storing to a restart. The keychain item holds the
// record, while the vault row in the preferences table says whether a start may use that item.
// Storing a session changes the one in memory, the item and the row, and it answers false when the
// keychain or the row could not be updated, even though the session in memory has changed. The
// restart tests call start() again over the same keychain and database.
TEST(SessionJson, WritesCompactlyInItsMemberOrder) {
  EXPECT_EQ(write_session_json({"o\"1", "t", std::string("e@x")}), R"({"owner":"o\"1","token":"t","email":"e@x"})");
  EXPECT_EQ(write_session_json({"o", "t", std::nullopt}), R"({"owner":"o","token":"t","email":null})");
  // The second record has a letter beyond ASCII, a line break and two empty strings. An empty
  // email must come back as an empty string, not as a missing one.
  for (const Session& s : {Session{"o", "t", std::nullopt}, Session{"ö\n", "", std::string("")}})
    EXPECT_EQ(read_session_json(write_session_json(s)), s);
}

TEST(SessionJson, ReadsStrictly) {
  const Session plain{"o", "t", std::nullopt};
  const Session mailed{"o", "t", std::string("e")};
  struct Case {
    std::string text;
    std::optional<Session> expected;
  };
  // Members may come in any order, unknown ones are skipped, email may be absent, and an array of
  // exactly three elements is read as owner, token and email. Missing, repeated or wrongly typed
  // members are refused, as are text after the value, a byte order mark and invalid UTF-8.
  const std::vector<Case> cases = {
      {R"({"token":"t","owner":"o"})", plain},
      {R"( {"email":"e","token":"t","owner":"o","plan":{"a":[1]}} )", mailed},
      {"\n\t{\"owner\":\"o\",\"token\":\"t\",\"email\":null}\r\n", plain},
      {R"(["o","t",null])", plain},
      {R"(["o","t","e"])", mailed},
      {R"({"owner":"o"})", std::nullopt},
      {R"({"token":"t"})", std::nullopt},
      {R"({"owner":"o","token":"t","owner":"p"})", std::nullopt},
      {R"({"owner":"o","token":"t","email":"e","email":"e"})", std::nullopt},
      {R"({"owner":1,"token":"t"})", std::nullopt},
      {R"({"owner":"o","token":null})", std::nullopt},
      {R"({"owner":"o","token":"t","email":5})", std::nullopt},
      {R"({"owner":"o","token":"t"} x)", std::nullopt},
      {R"({"owner":"o","token":"t"}{})", std::nullopt},
      {"\xEF\xBB\xBF{\"owner\":\"o\",\"token\":\"t\"}", std::nullopt},
      {R"(["o","t"])", std::nullopt},
      {R"(["o","t",null,null])", std::nullopt},
      {R"(["o",1,null])", std::nullopt},
      {R"("o")", std::nullopt},
      {"", std::nullopt},
      {"{\"owner\":\"\xFF\",\"token\":\"t\"}", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_session_json(c.text), c.expected) << c.text;
}

TEST(UuidText, ReadsEveryUsualFormAndWritesOne) {
  const std::string canonical = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
  for (const char* form : {"6f9619ff-8b86-d011-b42d-00c04fc964ff", "6F9619FF-8B86-D011-B42D-00C04FC964FF",
                           "6f9619ff8b86d011b42d00c04fc964ff", "6F9619FF8b86D011b42d00C04FC964FF",
                           "{6f9619ff-8b86-d011-b42d-00c04fc964ff}", "urn:uuid:6F9619FF-8B86-D011-B42D-00C04FC964FF"})
    EXPECT_EQ(canonical_uuid(form), canonical) << form;
  // Several of these are near misses: one has the right length of 36 but a hyphen at the end
  // instead of inside, one has braces without hyphens, and one has the urn prefix in capitals,
  // although capital hex digits are accepted.
  for (const char* bad : {"", "abc", "6f9619ff-8b86-d011-b42d-00c04fc964f", "6f9619ff-8b86-d011-b42d-00c04fc964fff",
                          "6f9619ff-8b86-d011-b42d00c04fc964ff-", "6f9619ff-8b86-d011-b42d-00c04fc964fg",
                          "{6f9619ff8b86d011b42d00c04fc964ff}", "{6f9619ff-8b86-d011-b42d-00c04fc964ff",
                          "URN:UUID:6f9619ff-8b86-d011-b42d-00c04fc964ff", " 6f9619ff8b86d011b42d00c04fc964ff",
                          "6f9619ff+8b86-d011-b42d-00c04fc964ff"})
    EXPECT_FALSE(parse_uuid(bad)) << bad;
}

class StoreSession : public BridgeFixture {
 protected:
  // Looked up through the harness at each call, so that after another start() a test works on the
  // state of the new run. Don't keep the reference across a start.
  AppState& state() { return harness->records().state; }
};

TEST_F(StoreSession, KeepsTheSessionAndTheVaultInStep) {
  start();
  const Session s{"acct-1", kToken, std::nullopt};
  EXPECT_TRUE(store_session(state(), s));
  EXPECT_EQ(current_session(state()), s);
  EXPECT_EQ(keychain->item(), write_session_json(s));
  EXPECT_EQ(vault(), "yes");

  EXPECT_TRUE(store_session(state(), std::nullopt));
  EXPECT_FALSE(current_session(state()));
  // Logout removes the item itself and does not merely mark it as unusable in the row.
  EXPECT_FALSE(keychain->item());
  EXPECT_EQ(vault(), "no");

  // Logout with no item: the delete fails, the slot is empty all the same.
  EXPECT_FALSE(store_session(state(), std::nullopt));
  EXPECT_EQ(vault(), "no");
}

TEST_F(StoreSession, KeychainFailuresLeaveThisRunSignedIn) {
  start();
  keychain->fail_writes = true;
  const Session s{"acct-1", kToken, std::string("a@b")};
  EXPECT_FALSE(store_session(state(), s));
  // The failed write costs only persistence: the session stays in memory, and the row says no, so
  // a later start will not look for it.
  EXPECT_EQ(current_session(state()), s);
  EXPECT_EQ(vault(), "no");

  // A failed delete at logout keeps the old item, but `vault` says not to trust it.
  keychain->fail_writes = false;
  // A successful store comes first, so that there is an item for the failing delete to leave
  // behind and a yes for it to overturn.
  EXPECT_TRUE(store_session(state(), s));
  keychain->fail_deletes = true;
  EXPECT_FALSE(store_session(state(), std::nullopt));
  EXPECT_FALSE(current_session(state()));
  EXPECT_TRUE(keychain->item());
  // The old item is still readable at this start, so only the row keeps the logged-out session
  // from coming back.
  start();
  EXPECT_FALSE(current_session(state()));
}

TEST_F(StoreSession, AFailedVaultWriteIsNotPersistentAndKeepsTheOldRow) {
  start();
  const Session s{"acct-1", kToken, std::nullopt};
  // Storing no session puts a no in the row, which gives the test an earlier value to find again
  // after the failed write.
  store_session(state(), std::nullopt);
  ASSERT_EQ(vault(), "no");
  {
    // The lock covers the direct use of the connection and ends with this block, before
    // store_session needs the database.
    std::lock_guard guard(state().db_lock);
    // The trigger aborts every insert into the table, so the vault write fails while the keychain
    // write still succeeds.
    ASSERT_EQ(sqlite3_exec(state().db,
                           "CREATE TRIGGER no_vault BEFORE INSERT ON preferences BEGIN SELECT RAISE(ABORT, 'no'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  EXPECT_FALSE(store_session(state(), s));
  EXPECT_EQ(current_session(state()), s);
  EXPECT_EQ(keychain->item(), write_session_json(s));
  EXPECT_EQ(vault(), "no");  // the earlier row, not "yes"
}

TEST_F(StoreSession, RestoreTrustsTheKeychainOnlyWhenVaultIsExactlyYes) {
  const Session s{"acct-1", kToken, std::string("a@b")};
  struct Case {
    std::optional<std::string> vault;  // nullopt: no row
    std::string item;
    bool restored;
  };
  const std::vector<Case> cases = {
      {"yes", write_session_json(s), true},
      {"yes", R"({"owner":"acct-1","token":"tok-Secret-7f3a9c","email":"a@b","extra":true})", true},
      {"Yes", write_session_json(s), false},
      {"yes ", write_session_json(s), false},
      {"no", write_session_json(s), false},
      {std::nullopt, write_session_json(s), false},
      {"yes", R"({"owner":"acct-1"})", false},
  };
  // The first start gives access to the database in order to arrange the case; the second one does
  // the restore under test.
  for (const auto& c : cases) {
    start();
    keychain->put(c.item);
    {
      std::lock_guard guard(state().db_lock);
      // Clears the row left by the previous case, so that the insert below meets no older one and
      // the case without a row really has none.
      sqlite3_exec(state().db, "DELETE FROM preferences", nullptr, nullptr, nullptr);
      if (c.vault) {
        std::string sql = "INSERT INTO preferences VALUES('vault','" + *c.vault + "')";
        sqlite3_exec(state().db, sql.c_str(), nullptr, nullptr, nullptr);
      }
    }
    start();
    EXPECT_EQ(current_session(state()).has_value(), c.restored) << c.vault.value_or("<none>") << " " << c.item;
    if (c.restored) {
      EXPECT_EQ(current_session(state()), s);
    }
    // A refused item has to stay as it was: restoring only reads, even when the row says no or the
    // record is malformed.
    EXPECT_EQ(keychain->item(), c.item);  // nothing rewritten or deleted
    EXPECT_EQ(vault(), c.vault);
  }
  // Smoke-test mode never reads the keychain.
  auto o = options();
  o.smoke = true;
  o.watchdog = std::chrono::hours(1);
  // The last case left yes in the row, so with this valid record a normal start would restore the
  // session. Only the smoke option prevents it here.
  keychain->put(write_session_json(s));
  // The cases above have already read the keychain, so the count is compared with its value just
  // before this start and not with zero.
  int reads = keychain->reads;
  start(o);
  EXPECT_FALSE(current_session(state()));
  EXPECT_EQ(keychain->reads, reads);
}

}  // namespace
}  // namespace mirabont::testing
