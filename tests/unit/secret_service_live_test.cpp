// The Secret Service store against a real keyring daemon. These run only when the keychain
// script (tests/e2e/test-keychain.sh) has started a private session bus with an unlocked
// gnome-keyring and set MIRABONT_LIVE_SECRET_SERVICE=1; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend_double.h"
#include "bridge_fixture.h"
#include "platform/secret_service_store.h"

namespace mirabont::testing {
namespace {

// Exercises the keyring store through its own read, write and delete calls, and through sign-in,
// restart and logout on the bridge fixture. Environment flags, which count only when exactly 1,
// tell which keyring state the machine offers: unlocked, locked or absent. A test whose state is
// not offered skips itself, so a plain run passes without touching a keyring.
bool live() {
  const char* flag = std::getenv("MIRABONT_LIVE_SECRET_SERVICE");
  return flag && std::string(flag) == "1";
}

TEST(SecretServiceLive, StoresReadsReplacesAndDeletesTheItem) {
  if (!live()) GTEST_SKIP() << "needs the keychain script's keyring";
  platform::SecretServiceStore store(std::chrono::seconds(10));
  const std::string service = "com.mirabont.desktop", account = "account";
  // The result is ignored: an item may or may not be left from an earlier run, and the test needs
  // to begin without one.
  store.delete_item(service, account);
  EXPECT_FALSE(store.read_password(service, account));
  EXPECT_FALSE(store.delete_item(service, account));  // nothing to delete

  EXPECT_TRUE(store.write_password(service, account, R"({"owner":"a","token":"t1","email":null})"));
  EXPECT_EQ(store.read_password(service, account), R"({"owner":"a","token":"t1","email":null})");
  // Writing to the same service and account replaces the first text, and the check mark shows that
  // text beyond ASCII comes back unchanged.
  EXPECT_TRUE(store.write_password(service, account, "second ✓"));
  EXPECT_EQ(store.read_password(service, account), "second ✓");
  // Another account of the same service is another item.
  EXPECT_FALSE(store.read_password(service, "other"));

  EXPECT_TRUE(store.delete_item(service, account));
  EXPECT_FALSE(store.read_password(service, account));
}

class SecretServiceLiveSignIn : public BridgeFixture {};

TEST_F(SecretServiceLiveSignIn, ASignedInSessionSurvivesARestartThroughTheKeyring) {
  if (!live()) GTEST_SKIP() << "needs the keychain script's keyring";
  auto o = options();
  o.credentials = std::make_shared<platform::SecretServiceStore>(std::chrono::seconds(10));
  start(o);
  backend.script("POST", "/auth/email/verify", {.body = R"({"token":"tok-Secret-7f3a9c","wallet":{"id":"acct-k"}})"});
  EXPECT_EQ(request("verify", "local").value, (platform::Json{{"persistent", true}}));
  // The second start is given no sign-in, so the owner it reports can only come from the stored
  // session.
  start(o);
  EXPECT_EQ(harness->call("load").value["owner"], "acct-k");
  // Logout has to remove the stored session as well, or the next start would report acct-k again
  // instead of local.
  EXPECT_EQ(request("logout", "acct-k").value, platform::Json::object());
  start(o);
  EXPECT_EQ(harness->call("load").value["owner"], "local");
}

TEST(SecretServiceLocked, ALockedKeyringNeverHangsACall) {
  if (!live()) GTEST_SKIP() << "needs the keychain script's keyring";
  const char* locked = std::getenv("MIRABONT_LOCKED_KEYRING");
  if (!locked || std::string(locked) != "1") GTEST_SKIP() << "needs a locked keyring";
  // With a limit of 1500 ms in place of ten seconds, both calls have to come back as failures and
  // not wait for someone to unlock the keyring.
  platform::SecretServiceStore store(std::chrono::milliseconds(1500));
  EXPECT_FALSE(store.read_password("com.mirabont.desktop", "account"));
  EXPECT_FALSE(store.write_password("com.mirabont.desktop", "account", "x"));
}

class SecretServiceAbsent : public BridgeFixture {};

TEST_F(SecretServiceAbsent, OperationsFailAndTheSessionLastsThisRunOnly) {
  const char* flag = std::getenv("MIRABONT_NO_SECRET_SERVICE");
  // This test has its own flag and does not ask live(), because it needs a bus on which no keyring
  // answers.
  if (!flag || std::string(flag) != "1") GTEST_SKIP() << "needs the keychain script's bus without a keyring";
  auto store = std::make_shared<platform::SecretServiceStore>(std::chrono::seconds(10));
  EXPECT_FALSE(store->read_password("com.mirabont.desktop", "account"));
  EXPECT_FALSE(store->write_password("com.mirabont.desktop", "account", "x"));
  EXPECT_FALSE(store->delete_item("com.mirabont.desktop", "account"));
  auto o = options();
  o.credentials = store;
  start(o);
  backend.script("POST", "/auth/email/verify", {.body = R"({"token":"tok-Secret-7f3a9c","wallet":{"id":"acct-n"}})"});
  // Signing in still succeeds when the session cannot be stored; persistent false tells the caller
  // that it will not outlast this run.
  EXPECT_EQ(request("verify", "local").value, (platform::Json{{"persistent", false}}));
  EXPECT_EQ(harness->call("load").value["owner"], "acct-n");
  // The row records that nothing usable is stored, and the start below falls back to the local
  // owner.
  EXPECT_EQ(vault(), "no");
  start(o);
  EXPECT_EQ(harness->call("load").value["owner"], "local");
}

}  // namespace
}  // namespace mirabont::testing
