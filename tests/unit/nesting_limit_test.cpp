// Deeply nested JSON from the page, the bridge console and the stored row: refused whole at
// the nesting limit as it is read, with the process alive and nothing stored; values up to
// the limit, and the deepest document the page writes, go through. Also the check that lets
// `load` hand on stored text without building a tree.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "codecs/json_tape.h"
#include "codecs/strict_json.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;

// Arrays `depth` deep ("[]" is 1), or objects when `objects`.
std::string nested(std::size_t depth, bool objects = false) {
  std::string text;
  text.reserve(depth * (objects ? 6 : 2) + 4);
  for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"k\":" : "[";
  if (objects) text += "0";
  for (std::size_t i = 0; i < depth; ++i) text += objects ? '}' : ']';
  return text;
}

const std::string kTooDeep = R"({"err":"malformed bridge message: nested deeper than 512 levels"})";

// A save message whose `notes` holds `notes`; the envelope, args and data add three levels.
std::string save_message(std::int64_t version, const std::string& notes) {
  return R"({"cmd":"save","args":{"owner":"local","version":)" + std::to_string(version) +
         R"(,"data":{"cursor":0,"notes":)" + notes + R"(,"plans":{}}}})";
}

TEST(JsonReader, RefusesTextsNestedPastTheLimitWhateverTheirSize) {
  struct Case {
    std::string what, text;
    JsonFault fault;
  };
  const Case cases[] = {
      {"arrays at the limit", nested(kMaxJsonDepth), JsonFault::none},
      {"objects at the limit", nested(kMaxJsonDepth, true), JsonFault::none},
      {"arrays one past", nested(kMaxJsonDepth + 1), JsonFault::too_deep},
      {"objects one past", nested(kMaxJsonDepth + 1, true), JsonFault::too_deep},
      {"100,000 arrays", nested(100'000), JsonFault::too_deep},
      {"1,000,000 arrays", nested(1'000'000), JsonFault::too_deep},
      {"1,000,000 objects", nested(1'000'000, true), JsonFault::too_deep},
      {"1,000,000 opened, never closed", std::string(1'000'000, '['), JsonFault::too_deep},
      {"brackets inside a string", "[\"" + std::string(100'000, '[') + "\"]", JsonFault::none},
      {"deep after a broken start", "x" + nested(100'000), JsonFault::malformed},
      {"unclosed, shallow", "[[[", JsonFault::malformed},
      {"two values", "[] []", JsonFault::malformed},
      {"an overlong character", "[\"\xC0\x80\"]", JsonFault::malformed},
      {"a surrogate", "[\"\xED\xA0\x80\"]", JsonFault::malformed},
      {"past U+10FFFF", "[\"\xF5\x80\x80\x80\"]", JsonFault::malformed},
      {"a cut character", "[\"\xE2\x82\"]", JsonFault::malformed},
      {"a raw control character", "[\"a\x01\"]", JsonFault::malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = read_json(c.text);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(check_json_text(c.text).fault, c.fault);
    EXPECT_EQ(read_json_tape(c.text).fault, c.fault);
    EXPECT_EQ(parse_json_unique_members(c.text).has_value(), c.fault == JsonFault::none);
    if (c.fault == JsonFault::none) {
      EXPECT_EQ(write_json(read.value), c.text);  // the value at the limit writes out whole
    }
  }
}

TEST(JsonReader, UniqueMembersRefusesRepeatsAtAnyDepthAndAByteOrderMark) {
  EXPECT_TRUE(parse_json_unique_members(R"({"a":{"b":1,"c":2},"d":[{"b":1}]})"));
  EXPECT_FALSE(parse_json_unique_members(R"({"a":{"b":1,"b":2}})"));
  EXPECT_FALSE(parse_json_unique_members(R"([{"x":1,"x":1}])"));
  EXPECT_FALSE(parse_json_unique_members("\xEF\xBB\xBF{}"));
  // The general reader keeps the last of a repeated member, as the library does.
  EXPECT_EQ(read_json(R"({"a":1,"a":2})").value, (Json{{"a", 2}}));
}

// Whether stored text can go to the page as it is: exactly when the writer would make the
// same bytes of its value.
TEST(WrittenForm, IsExactlyTheWritersOwnText) {
  const std::string texts[] = {
      R"({"cursor":0,"notes":[{"a":{"B":3,"y":2},"z":1}],"plans":{"Z":2,"a":3,"é":1},"x":1.25})",
      R"({"b":1,"a":2})",                 // members out of order
      R"({"a":1,"a":1})",                 // a member twice
      R"({"a": 1})", " {}", "{}\n",       // whitespace
      "\xEF\xBB\xBF{}",                   // byte-order mark
      R"(["line\nbreak","tab\t","quote\"","back\\slash","\u001f","\u007f"])",
      R"(["\u001F"])", R"(["\u000a"])", R"(["\/"])", R"(["\u00e9"])", R"(["é"])",
      R"(["😀"])", R"(["\ud83d\ude00"])",
      R"([0,-1,1.5,-0.0,100000.0,1e100,18446744073709551615,-9223372036854775808])",
      R"([-0])", R"([1.50])", R"([1e2])", R"([1E+2])", R"([1.0e2])",
      R"([18446744073709551616])",        // past every integer type: a double
      R"([true,false,null])", R"("text")", "3",
      // names with escapes, compared with the next name after deeper objects
      R"({"a\n":{"b":{"c":[]}},"b":1})", R"({"b\n":{"b":{"c":[]}},"a":1})",
      R"({"\"":{"x":{"y":{}}},"\"":1})",
      R"(["\u000b","\u0008","\u0000","\u001a","\u00a0"])",
      "[\"" + std::string(100, 'a') + "\\n" + std::string(13, 'b') + "é\xE2\x80\xA8\xF0\x9F\x98\x80\"]",
      R"([1.0,-0.0,1e+100,1e-07,0.1,5e-324,1.7976931348623157e+308])",
      nested(kMaxJsonDepth), nested(kMaxJsonDepth, true),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    auto read = read_json(text);
    ASSERT_TRUE(read.ok());
    auto check = check_json_text(text);
    EXPECT_EQ(check.fault, JsonFault::none);
    EXPECT_EQ(check.written_form, write_json(read.value) == text);
    EXPECT_TRUE(check_json_text(write_json(read.value)).written_form);
    std::string from_tape;
    append_written(read_json_tape(text), 0, from_tape);
    EXPECT_EQ(from_tape, write_json(read.value));
  }
}

class DeepMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupOptions o;
    o.data_dir = (dir.path() / "data").string();
    h = std::make_unique<Harness>(o);
    ASSERT_EQ(h->message(save_message(0, R"([{"title":"kept"}])")), R"({"ok":1})");
    stored = load();
  }
  std::string load() { return h->message(R"({"cmd":"load","args":{}})"); }
  TempDir dir;
  std::unique_ptr<Harness> h;
  std::string stored;  // the reply to `load` after the first save
};

// The shell's path: the page's text read, then dispatched. Every deep message is refused
// before any command runs, and the store still answers with what it held.
TEST_F(DeepMessages, PastTheLimitAreRefusedAsMalformedAndNothingIsStored) {
  const std::pair<const char*, std::string> cases[] = {
      {"save, 100,000 deep", save_message(1, nested(100'000))},
      {"save, 1,000,000 deep", save_message(1, nested(1'000'000))},
      {"save, 1,000,000 objects deep", save_message(1, nested(1'000'000, true))},
      {"save, one past the limit", save_message(1, nested(kMaxJsonDepth - 2))},
      {"request, 100,000 deep",
       R"({"cmd":"request","args":{"action":"sync","owner":"local","body":)" + nested(100'000) + "}}"},
      {"request, 1,000,000 deep",
       R"({"cmd":"request","args":{"action":"sync","owner":"local","body":)" + nested(1'000'000) + "}}"},
      {"local_data with deep ignored arguments", R"({"cmd":"local_data","args":{"x":)" + nested(100'000) + "}}"},
      {"deep beside the command", R"({"cmd":"load","x":)" + nested(1'000'000) + "}"},
      {"deep in place of the command", R"({"cmd":)" + nested(100'000) + "}"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(h->message(text), kTooDeep);
    EXPECT_EQ(load(), stored);
  }
  EXPECT_EQ(h->message(R"({"cmd":"load")"), R"({"err":"malformed bridge message"})");
}

TEST_F(DeepMessages, AtTheLimitAreSavedAndLoadedWhole) {
  // notes `kMaxJsonDepth - 3` deep make the message exactly kMaxJsonDepth deep.
  const std::string notes = nested(kMaxJsonDepth - 3);
  ASSERT_EQ(h->message(save_message(1, notes)), R"({"ok":2})");
  EXPECT_EQ(load(), R"({"ok":{"data":{"cursor":0,"notes":)" + notes +
                        R"(,"plans":{}},"email":null,"owner":"local","smoke":false,"version":2}})");
  EXPECT_EQ(h->message(save_message(2, "[" + nested(kMaxJsonDepth - 4, true) + "]")), R"({"ok":3})");
}

// A note as deep as the page's editor lets a document be: 32 node levels under `doc`, a
// link mark at the bottom, in the entry's base and value and in the flight list.
Json deepest_note() {
  Json node = {{"type", "text"},
               {"text", "deep"},
               {"marks", Json::array({{{"type", "link"}, {"attrs", {{"href", "https://example.com/x"}}}}})}};
  node = {{"type", "paragraph"}, {"content", Json::array({node})}};
  for (int level = 30; level >= 1; --level) node = {{"type", "blockquote"}, {"content", Json::array({node})}};
  Json document = {{"version", 1}, {"doc", {{"type", "doc"}, {"content", Json::array({node})}}}};
  return {{"kind", "note"}, {"title", "Deep"}, {"document", document}, {"createdAt", 1767225600000}};
}

TEST_F(DeepMessages, TheDeepestDocumentThePageWritesSavesAndLoads) {
  const std::string id = "6f9619ff-8b86-4011-b42d-00c04fc964ff";
  Json workspace = {{"plans", {{id, {{"rev", 3}, {"base", deepest_note()}, {"value", deepest_note()}}}}},
                    {"notes", Json::array()},
                    {"cursor", 7},
                    {"flight", Json::array({{{"id", id}, {"base", 3}, {"op", "put"}, {"value", deepest_note()}}})}};
  Json message = {{"cmd", "save"}, {"args", {{"owner", "local"}, {"version", 1}, {"data", workspace}}}};
  ASSERT_EQ(h->message(message.dump()), R"({"ok":2})");
  auto reply = read_json(load());
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value["ok"]["data"], workspace);
}

// A row edited outside the program into text nested past the limit cannot be read; it is
// kept, the program goes on, and a save repairs it.
TEST_F(DeepMessages, StoredTextPastTheLimitIsInvalidStorage) {
  std::string payload = R"({"cursor":0,"plans":{},"notes":)" + nested(1'000'000) + "}";
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h->records().state.db, "UPDATE calendars SET payload=? WHERE owner='local'", -1, &s,
                               nullptr),
            SQLITE_OK);
  sqlite3_bind_text(s, 1, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
  ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
  sqlite3_finalize(s);
  EXPECT_EQ(load(), R"({"err":"invalid_storage"})");
  EXPECT_EQ(h->message(R"({"cmd":"local_data","args":{}})"), R"({"err":"invalid_storage"})");
  EXPECT_EQ(h->message(save_message(1, "[]")), R"({"ok":2})");
  EXPECT_NE(load().find(R"("version":2)"), std::string::npos);
}

// The bridge console reads its lines as the shell does: deep lines, a deep `id` included,
// are answered as malformed (with id null, as it cannot be read), and it carries on.
TEST(DeepConsoleLines, AreRefusedAndTheConsoleCarriesOn) {
  TempDir dir;
  std::string data = (dir.path() / "data").string();
  std::string input = R"({"id":1,"cmd":"save","args":{"owner":"local","version":0,"data":{"cursor":0,"notes":[],"plans":{}}}})"
                      "\n";
  for (const auto& line : {R"({"id":2,)" + save_message(1, nested(100'000)).substr(1),
                           R"({"id":3,)" + save_message(1, nested(1'000'000)).substr(1),
                           R"({"id":4,"cmd":"request","args":{"action":"sync","owner":"local","body":)" +
                               nested(1'000'000) + "}}",
                           R"({"id":)" + nested(100'000) + R"(,"cmd":"load","args":{}})",
                           R"({"id":)" + nested(1'000'000) + R"(,"cmd":"load"})"})
    input += line + "\n";
  const std::string deep_id = nested(kMaxJsonDepth - 1);  // with the line's object, at the limit
  input += R"({"id":)" + deep_id + R"(,"cmd":"load","args":{}})" "\n";
  auto result = run_process({BRIDGE_CONSOLE_PATH, "--data-dir", data}, input);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, lf; (lf = result.out.find('\n', at)) != std::string::npos; at = lf + 1)
    lines.push_back(result.out.substr(at, lf - at));
  const std::string refused = R"({"id":null,"err":"malformed bridge message: nested deeper than 512 levels"})";
  ASSERT_EQ(lines.size(), 7u) << result.out;
  EXPECT_EQ(lines[0], R"({"id":1,"ok":1})");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(lines[i], refused) << i;
  EXPECT_EQ(lines[6], R"({"id":)" + deep_id +
                          R"(,"ok":{"data":{"cursor":0,"notes":[],"plans":{}},"email":null,"owner":"local","smoke":false,"version":1}})");
}

}  // namespace
}  // namespace mirabont::testing
