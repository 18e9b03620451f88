// The release version rule and the running build's identity.
#include <gtest/gtest.h>

#include "update/version.h"

namespace mirabont::update {
namespace {

// Checks that a release version packs into one integer as major * 1,000,000 + minor * 1,000 +
// patch, so 10.0.100 gives 10000100. Minor and patch stop at 999 and major at 999999, which keeps
// codes unique and in version order. The accepted texts, the refused ones and the running build's
// own identity are checked in turn.
TEST(ReleaseVersion, CodesOfCanonicalVersions) {
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"0.1.6", 1006}, {"0.0.0", 0}, {"999999.999.999", 999999999999ull}, {"1.2.3", 1002003}, {"10.0.100", 10000100},
  };
  for (const auto& [text, code] : cases) {
    // The result is tested before it is dereferenced; ASSERT leaves the test on a refusal.
    auto parsed = parse_release_version(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(*parsed, code) << text;
  }
}

TEST(ReleaseVersion, RefusedTexts) {
  const char* cases[] = {
      // bounds
      "1000000.0.0", "1.1000.0", "1.2.1000", "18446744073709551616.0.0",
      // form: signs, leading zeros, spaces, other characters
      "01.2.3", "1.02.3", "1.2.03", "+1.2.3", "-1.2.3", " 1.2.3", "1.2.3 ", "1. 2.3", "1.2.3a", "1.2.x", "1.2.3-beta",
      // pieces
      "1.2", "1.2.3.4", "1..3", "1.2.3.", ".1.2.3", "1.2.", "", ".", "..", "...",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_release_version(text)) << '"' << text << '"';
}

TEST(BuildIdentity, ThisBuildAndItsJsonText) {
  // Raising the release version changes these expectations, and the posted body that the
  // `report_usage` tests expect.
  auto info = build_info();
  EXPECT_EQ(info.version, "0.1.6");
  EXPECT_EQ(info.version_code, 1006u);
  EXPECT_EQ(info.os, "macos");
  EXPECT_EQ(write_build_info(info), R"({"version":"0.1.6","versionCode":1006,"os":"macos"})");
  EXPECT_EQ(write_build_info({"999999.999.999", 999999999999ull, "macos"}),
            R"({"version":"999999.999.999","versionCode":999999999999,"os":"macos"})");
}

}  // namespace
}  // namespace mirabont::update
