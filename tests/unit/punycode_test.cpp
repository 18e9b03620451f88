// Punycode against the RFC 3492 samples and Node's encoder, both ways, and its refusals.
#include <gtest/gtest.h>

#include "url/punycode.h"

namespace mirabont::testing {
namespace {

// Runs each pair of text and encoding through the encoder and the decoder, then checks that
// malformed input decodes to no value.
TEST(PunycodeTest, KnownEncodingsBothWays) {
  struct Case {
    std::u32string text;
    std::string encoded;
  };
  const Case cases[] = {
      {U"他们为什么不说中文", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"ليهمابتكلموشعربي؟", "egbpdaj6bu4bxfgehfvwxn"},
      {U"3年B組金八先生", "3B-ww4c5e180e575a65lsy2b"},
      {U"bücher", "bcher-kva"},
      {U"münchen", "mnchen-3ya"},
      {U"\U0001F600x", "x-iv3s"},
      {U"a-b", "a-b-"},
  };
  // Text that is all ASCII still gets the delimiter, so a-b becomes a-b-, and the decoder has to
  // split at the last hyphen, not the first.
  for (const auto& c : cases) {
    EXPECT_EQ(punycode_encode(c.text), c.encoded) << c.encoded;
    EXPECT_EQ(punycode_decode(c.encoded), c.text) << c.encoded;
  }
}

TEST(PunycodeTest, RefusesWhatNoEncoderWrites) {
  for (const char* bad : {"bcher-!", "b\xc3\xbc-kva", "zzzzzzzzzzzzzzzzzzzzzzzz", "bcher-kv", "99999"})
    EXPECT_FALSE(punycode_decode(bad).has_value()) << bad;
}

}  // namespace
}  // namespace mirabont::testing
