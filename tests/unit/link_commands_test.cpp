// `open_note_link` and `open_subscription_store` with a recording stand-in for the browser.
#include <gtest/gtest.h>

#include "platform/browser.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;

class LinkCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_opener_for_tests([this](const std::string& target) {
      opened.push_back(target);
      return opener_works;
    });
  }
  void TearDown() override { platform::set_opener_for_tests(nullptr); }
  static SetupOptions options(const TempDir& dir, bool smoke = false) {
    SetupOptions o;
    o.smoke = smoke;
    o.watchdog = std::chrono::hours(1);  // the smoke watchdog would end the test process
    if (!smoke) o.data_dir = (dir.path() / "data").string();
    o.settings.app_store_page = "https://apps.store.test/app/id123456789";
    o.settings.play_store_page = "https://play.store.test/store/apps/details?id=com.example.phone";
    return o;
  }
  Outcome link(const std::string& text, const std::string& owner = "local") {
    return h.call("open_note_link", {{"owner", owner}, {"link", text}});
  }

  TempDir dir;
  Harness h{options(dir)};
  std::vector<std::string> opened;
  bool opener_works = true;
};

TEST_F(LinkCommandsTest, OpensTheNormalisedLinkOnly) {
  struct Case {
    std::string link;
    std::string opens;  // empty: refused with "invalid_link"
  };
  const Case cases[] = {
      {"HTTP://EXAMPLE.COM", "http://example.com/"},
      {"HTTPS://Example.COM:443/A/./b/../C?Q=1 2#F G", "https://example.com/A/C?Q=1%202#F%20G"},
      {"  https://münchen.de/ä\n", "https://xn--mnchen-3ya.de/%C3%A4"},
      {"http://0x7f.1:8080\\x", "http://127.0.0.1:8080/x"},
      {"https://[::FFFF:127.0.0.1]", "https://[::ffff:7f00:1]/"},
      {"https://example.com/a'b?c'd", "https://example.com/a'b?c%27d"},
      {"mailto:someone@example.com", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"ftp://example.com/", ""},
      {"example.com", ""},
      {"//example.com/", ""},
      {"http://user@example.com/", ""},
      {"http://:secret@example.com/", ""},
      {"https://user:secret@example.com/", ""},
      {"http://", ""},
      {"http://exa mple.com/", ""},
      {"http://[::1/", ""},
      {"http://256.256.256.256/", ""},
  };
  for (const auto& c : cases) {
    opened.clear();
    auto out = link(c.link);
    if (c.opens.empty()) {
      EXPECT_EQ(out.value, "invalid_link") << c.link;
      EXPECT_TRUE(opened.empty()) << c.link;
    } else {
      EXPECT_TRUE(out.ok) << c.link << " " << out.value;
      EXPECT_EQ(out.value, nullptr);
      EXPECT_EQ(opened, std::vector<std::string>{c.opens}) << c.link;
    }
  }
}

TEST_F(LinkCommandsTest, OwnerMustBeCurrentAndOpenerFailureIsReported) {
  EXPECT_EQ(link("https://example.com/", "acct-1").value, "account_changed");
  {
    std::lock_guard guard(h.records().state.session_lock);
    h.records().state.session = Session{"acct-1", "token", std::nullopt};
  }
  EXPECT_EQ(link("https://example.com/", "local").value, "account_changed");
  EXPECT_EQ(link("mailto:x@example.com", "local").value, "account_changed");  // the owner is checked first
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(link("https://example.com/", "acct-1").ok);
  opener_works = false;
  EXPECT_EQ(link("https://example.com/", "acct-1").value, "invalid_link");
  EXPECT_FALSE(h.call("open_note_link", {{"owner", "acct-1"}, {"link", 5}}).ok);
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(LinkCommandsTest, StorePages) {
  struct Case {
    std::string platform;
    std::string opens;  // empty: "store_unavailable"
  };
  const Case cases[] = {
      {"ios", "https://apps.store.test/app/id123456789"},
      {"android", "https://play.store.test/store/apps/details?id=com.example.phone"},
      {"IOS", ""}, {"Android", ""}, {"ios ", ""}, {"", ""}, {"web", ""},
  };
  for (const auto& c : cases) {
    opened.clear();
    auto out = h.call("open_subscription_store", {{"platform", c.platform}});
    if (c.opens.empty()) {
      EXPECT_EQ(out.value, "store_unavailable") << c.platform;
      EXPECT_TRUE(opened.empty());
    } else {
      EXPECT_TRUE(out.ok) << c.platform << " " << out.value;
      EXPECT_EQ(opened, std::vector<std::string>{c.opens});
    }
  }
  opener_works = false;
  EXPECT_EQ(h.call("open_subscription_store", {{"platform", "ios"}}).value, "store_unavailable");
  EXPECT_FALSE(h.call("open_subscription_store", Json::object()).ok);
}

TEST_F(LinkCommandsTest, SmokeModeOpensNoStore) {
  Harness smoke(options(dir, true));
  for (const char* platform : {"ios", "android"})
    EXPECT_EQ(smoke.call("open_subscription_store", {{"platform", platform}}).value, "store_unavailable");
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace mirabont::testing
