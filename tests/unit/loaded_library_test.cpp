// Libraries opened on first use: the entry points taken from them, and that the HTTPS and
// audio libraries come into the process only when first used, not with the program.
#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/http_client.h"
#include "platform/loaded_library.h"

namespace mirabont::testing {
namespace {

bool mapped(const char* soname) {
  bool found = false;
  std::pair<const char*, bool*> wanted(soname, &found);
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* wanted = static_cast<std::pair<const char*, bool*>*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, wanted->first)) *wanted->second = true;
        return 0;
      },
      &wanted);
  return found;
}

TEST(LoadedLibrary, TakesEntryPointsAndLeavesNoAddressForWhatIsMissing) {
  platform::LoadedLibrary math("libm.so.6");
  ASSERT_TRUE(math.loaded());
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(math.take(cosine, "cos"));
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_FALSE(math.take(cosine, "no_such_entry_point"));
  EXPECT_EQ(cosine, nullptr);

  platform::LoadedLibrary missing("libmirabont-no-such-library.so.0");
  EXPECT_FALSE(missing.loaded());
  double (*sine)(double) = &std::sin;
  EXPECT_FALSE(missing.take(sine, "sin"));
  EXPECT_EQ(sine, nullptr);
}

// In a fresh run of this binary (GoogleTest's "threadsafe" death-test style executes it
// again for just this test), as other tests in this process may have made clients already.
TEST(LoadedLibrary, TheHttpsLibraryComesWithTheFirstClientAndTheAudioOneNotAtAll) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto fail = [](const char* why) {
          std::fprintf(stderr, "%s\n", why);
          std::_Exit(1);
        };
        if (mapped("libcurl.so")) fail("libcurl was there at start");
        if (mapped("libpulse.so")) fail("libpulse was there at start");
        std::string error;
        auto client = platform::HttpClient::create({}, error);
        if (!client) fail(error.c_str());
        if (!mapped("libcurl.so")) fail("libcurl did not come with the client");
        if (mapped("libpulse.so")) fail("libpulse came with the client");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mirabont::testing
