// The tape reader that `save` reads the page's message with: it refuses exactly what the
// library's reader refuses, and its writer gives exactly the library's written form of the
// value, members sorted and the last of a repeated name kept, without a tree.
#include <gtest/gtest.h>

#include "codecs/json_tape.h"

namespace mirabont::testing {
namespace {

std::string written(std::string_view text) {
  auto tape = read_json_tape(text);
  std::string out;
  if (tape.ok()) append_written(tape, 0, out);
  return out;
}

TEST(JsonTape, RefusesWhatTheReaderRefusesAndWritesWhatTheWriterWrites) {
  struct Case {
    std::string what, text;
    JsonFault fault;
  };
  const Case cases[] = {
      {"whitespace everywhere", " \t\n\r{ \"a\" :\n[ 1 , 2 ] ,\"b\":{ } }\r\n", JsonFault::none},
      {"a byte-order mark", "\xEF\xBB\xBF {\"a\":1}", JsonFault::none},
      {"half a byte-order mark", "\xEF\xBB{}", JsonFault::malformed},
      {"every short escape", R"(["\" \\ \/ \b \f \n \r \t"])", JsonFault::none},
      {"unicode escapes in either case", R"(["\u00E9\u00e9\u0000\u001F\u007f\u2028"])", JsonFault::none},
      {"a surrogate pair", R"(["\ud83d\ude00\uD83D\uDE00"])", JsonFault::none},
      {"a high surrogate alone", R"(["\ud83d"])", JsonFault::malformed},
      {"a high surrogate before a letter", R"(["\ud83d\u0041"])", JsonFault::malformed},
      {"a low surrogate alone", R"(["\ude00"])", JsonFault::malformed},
      {"an unknown escape", R"(["\x41"])", JsonFault::malformed},
      {"a cut unicode escape", R"(["\u00e"])", JsonFault::malformed},
      {"a raw tab in a string", "[\"a\tb\"]", JsonFault::malformed},
      {"a zero byte ends the text, as for the library", std::string("[1] \0{", 6), JsonFault::none},
      {"a zero byte inside", std::string("[1,\0]", 5), JsonFault::malformed},
      {"numbers the writer rewrites", "[-0,1E2,1.50,-1.0e-2,18446744073709551616,-9223372036854775809,1e-400]",
       JsonFault::none},
      {"the integer limits", "[18446744073709551615,-9223372036854775808]", JsonFault::none},
      {"a number too large for a double", "[1e400]", JsonFault::malformed},
      {"a negative one", "[-1e400]", JsonFault::malformed},
      {"400 digits", "[" + std::string(400, '9') + "]", JsonFault::malformed},
      {"a leading zero", "[01]", JsonFault::malformed},
      {"a bare point", "[1.]", JsonFault::malformed},
      {"a bare minus", "[-]", JsonFault::malformed},
      {"an exponent without digits", "[1e+]", JsonFault::malformed},
      {"a trailing comma", "[1,]", JsonFault::malformed},
      {"an object without names", "{,}", JsonFault::malformed},
      {"a name without a colon", R"({"a" 1})", JsonFault::malformed},
      {"a name that is not a string", "{1:1}", JsonFault::malformed},
      {"a cut literal", "[tru]", JsonFault::malformed},
      {"nothing", "", JsonFault::malformed},
      {"only space", " \n", JsonFault::malformed},
      {"two values", "{} {}", JsonFault::malformed},
      {"an overlong character", "[\"\xC1\xBF\"]", JsonFault::malformed},
      {"the last code point", "[\"\xF4\x8F\xBF\xBF\"]", JsonFault::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = read_json(c.text);
    ASSERT_EQ(read.fault, c.fault);
    EXPECT_EQ(read_json_tape(c.text).fault, c.fault);
    if (c.fault == JsonFault::none) {
      EXPECT_EQ(written(c.text), write_json(read.value));
    }
  }
}

TEST(JsonTape, WritesMembersInByteOrderWithTheLastOfARepeatedName) {
  // 40 members, more than a record has, in reverse order, one name repeated
  std::string many = "{", sorted = "{";
  for (int i = 39; i >= 0; --i) many += "\"k" + std::to_string(100 + i) + "\":" + std::to_string(i) + ",";
  many += R"("k120":"last"})";
  for (int i = 0; i < 40; ++i)
    sorted += (i ? ",\"k" : "\"k") + std::to_string(100 + i) + "\":" + (i == 20 ? "\"last\"" : std::to_string(i));
  sorted += "}";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"b":1,"\u0061":2,"a":3})", R"({"a":3,"b":1})"},  // an escaped name is the same name
      {R"({"é":1,"z":2,"Z":3,"":4})", R"({"":4,"Z":3,"z":2,"é":1})"},
      {R"({"a\n":{"y":[{"d":1,"c":2}],"x":0},"a":1})", R"({"a":1,"a\n":{"x":0,"y":[{"c":2,"d":1}]}})"},
      {R"(["\u00e9\/\u001F\u0008"])", R"(["é/\u001f\b"])"},
      {"[-0,1E2,1.50,18446744073709551616]", "[0,100.0,1.5,1.8446744073709552e+19]"},
      {many, sorted},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(written(text), expected);
  }
}

TEST(JsonTape, MemberIsTheLastOfItsNameWithEscapesUndone) {
  auto tape = read_json_tape(R"({"cmd":"load","c\u006dd":"save","args":{"x":[1]},"\u00e9":"\ud83d\ude00"})");
  ASSERT_TRUE(tape.ok());
  EXPECT_EQ(tape.string(tape.member(0, "cmd")), "save");
  EXPECT_EQ(tape.bytes(tape.member(0, "args")), R"({"x":[1]})");
  EXPECT_EQ(tape.string(tape.member(0, "é")), "😀");
  EXPECT_EQ(tape.member(0, "missing"), kNoToken);
}

}  // namespace
}  // namespace mirabont::testing
