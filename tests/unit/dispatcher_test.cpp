// Command selection and argument decoding through the real dispatcher.
#include <gtest/gtest.h>

#include "commands/args.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;

SetupOptions on(const TempDir& dir) {
  SetupOptions o;
  o.data_dir = (dir.path() / "data").string();
  return o;
}

TEST(Dispatcher, OnlyExactNamesSelectACommand) {
  TempDir dir;
  Harness h(on(dir));
  // Each name is a near miss of some kind: other case, a space at either end, a cut or lengthened
  // word, or nothing at all.
  for (const char* name : {"Load", "load ", " load", "loa", "loads", "LOAD", "", "save_", "smoke", "request_x"}) {
    auto out = h.call(name);
    EXPECT_FALSE(out.dispatched) << '"' << name << '"';
    EXPECT_FALSE(out.answered) << "the shell answers an unknown name, not the dispatcher";
  }
  // The exact name goes through on the same harness, so the refusals above come from the names and
  // not from the setup.
  EXPECT_TRUE(h.call("load").dispatched);
}

TEST(Dispatcher, TableIsSortedAndUnique) {
  auto table = command_table();
  // Strict order between neighbours is enough for the whole table: an equal pair fails as a
  // duplicate, and a swapped pair fails as unsorted.
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name);
}

TEST(Dispatcher, LoadIgnoresExtraMembersAndBadArgumentObjects) {
  TempDir dir;
  Harness h(on(dir));
  EXPECT_TRUE(h.call("load", {{"anything", 1}}).ok);
  // `load` takes no page arguments, so even a non-object reaches the command.
  EXPECT_TRUE(h.call("load", "raw", false).ok);
}

// Decoding of each argument type: what is accepted, what is refused with the shell's
// invalid-argument text naming the key and the command.
struct DecodeCase {
  const char* what;
  Json args;
  // False stands for arguments that are not an object; `args` is then ignored in the message pass,
  // which sends 5 in its place.
  bool args_valid;
  bool accepted;
  Json value;  // what the decoder produced, when accepted
};

// GoogleTest finds this through the namespace of DecodeCase and prints the type and the label
// instead of the raw bytes of the parameter.
void PrintTo(const std::pair<std::string, DecodeCase>& p, std::ostream* os) { *os << p.first << " " << p.second.what; }

class ArgDecoding : public ::testing::TestWithParam<std::pair<std::string, DecodeCase>> {};

// The answer callback shares ownership of `out`, so the test can tell a decoder that answered the
// call itself from one that left it unanswered.
platform::BridgeCall make_call(const DecodeCase& c, std::shared_ptr<Outcome> out) {
  platform::BridgeCall call;
  call.name = "probe";
  call.args = c.args;
  call.args_valid = c.args_valid;
  call.answer = std::make_shared<platform::Answer>([out](bool ok, const Json& v) {
    out->answered = true;
    out->ok = ok;
    out->value = v;
  });
  return call;
}

// Folds every decoder's result into one Json so that a single test body can compare them.
// "refused" is only a filler for an empty result; whether the call was really refused is read from
// the recorded answer.
Json decode(const std::string& type, platform::BridgeCall& call) {
  Args args(call);
  if (type == "integer") {
    auto v = args.integer("k");
    return v ? Json(*v) : Json("refused");
  }
  if (type == "unsigned") {
    auto v = args.unsigned_integer("k");
    return v ? Json(*v) : Json("refused");
  }
  if (type == "text") {
    auto v = args.text("k");
    return v ? Json(*v) : Json("refused");
  }
  if (type == "optional_text") {
    auto v = args.optional_text("k");
    // Two layers: an empty outer optional is a refusal, while an empty inner one is an accepted
    // missing or null key and becomes JSON null.
    return v ? (*v ? Json(**v) : Json(nullptr)) : Json("refused");
  }
  if (type == "boolean") {
    auto v = args.boolean("k");
    return v ? Json(*v) : Json("refused");
  }
  auto v = args.value("k");
  return v ? *v : Json("refused");
}

// Each case twice: the arguments given as a value, and read from the page's message text,
// where they stay text until a command asks for them.
TEST_P(ArgDecoding, DecodesOrRefuses) {
  const auto& [type, c] = GetParam();
  for (bool from_message : {false, true}) {
    SCOPED_TRACE(from_message ? "from a message" : "as a value");
    // A new outcome for each pass, or a refusal recorded in the first would still show in the
    // second.
    auto out = std::make_shared<Outcome>();
    auto call = make_call(c, out);
    // Declared outside the branch below because the call read from it may still refer to this text
    // when `decode` runs. The arguments are written out from the parsed value, so {"k":3} gives
    // {"cmd":"probe","args":{"k":3}}.
    std::string text = R"({"cmd":"probe","args":)" + (c.args_valid ? c.args.dump() : "5") + "}";
    if (from_message) {
      platform::BridgeCall read;
      // Hands over the same answer, so a refusal of the call read from text also lands in `out`.
      read.answer = call.answer;
      ASSERT_TRUE(platform::read_bridge_message(text, read));
      call = std::move(read);
    }
    Json got = decode(type, call);
    if (c.accepted) {
      // An accepted argument must leave the call unanswered, since the answer belongs to the
      // command that goes on to run.
      EXPECT_FALSE(out->answered) << c.what;
      EXPECT_EQ(got, c.value) << c.what;
    } else {
      EXPECT_TRUE(out->answered && !out->ok) << c.what;
      // A missing key, a wrong type and a number out of range all give this same text.
      EXPECT_EQ(out->value, platform::invalid_argument_rejection("probe", "k")) << c.what;
    }
  }
}

// Task commands read their arguments within the dispatcher's call, from the message text that
// lives only that long: a refusal is the reply before the call returns, and so is nothing
// else (the work answers later, on its own thread).
TEST(Dispatcher, TaskCommandsRefuseTheirArgumentsWithinTheCall) {
  TempDir dir;
  Harness h(on(dir));
  const std::pair<const char*, const char*> cases[] = {
      {"request", R"({"action":5,"owner":"local","body":{}})"},
      {"request", R"({"action":"sync","owner":"local","body":{},"progress":5})"},
      {"report_usage", R"({"batch":{"session":"x"}})"},
      {"install_update", R"({"versionCode":-1})"},
  };
  // In the `progress` case action, owner and body are well formed, so the refusal can only come
  // from the optional member. Only the opening of the reply is compared, because the rest differs
  // from case to case.
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(args);
    std::string reply = h.message(std::string(R"({"cmd":")") + name + R"(","args":)" + args + "}");
    EXPECT_TRUE(reply.starts_with(R"({"err":"invalid args `)")) << reply;
  }
}

// Parsing from text keeps the kind of number the text spells: 3 is an integer and 3.0 a float.
// 9223372036854775808 still fits an unsigned 64-bit value but no signed one, and
// 18446744073709551616 fits neither and becomes a float.
Json parsed(const char* text) { return Json::parse(text); }

// The first member must be a name that `decode` compares with; any other falls through to
// `args.value`. The absent cases differ by type: `optional_text` takes both a missing key and
// null, `value` takes null but not a missing key, and `integer` refuses both.
INSTANTIATE_TEST_SUITE_P(
    Types, ArgDecoding,
    ::testing::Values(
        std::pair{"integer", DecodeCase{"3", parsed(R"({"k":3})"), true, true, 3}},
        std::pair{"integer", DecodeCase{"-3", parsed(R"({"k":-3})"), true, true, -3}},
        std::pair{"integer", DecodeCase{"3.0", parsed(R"({"k":3.0})"), true, false, {}}},
        std::pair{"integer", DecodeCase{"3e0", parsed(R"({"k":3e0})"), true, false, {}}},
        std::pair{"integer", DecodeCase{"\"3\"", parsed(R"({"k":"3"})"), true, false, {}}},
        std::pair{"integer", DecodeCase{"max", parsed(R"({"k":9223372036854775807})"), true, true,
                                        std::numeric_limits<std::int64_t>::max()}},
        std::pair{"integer", DecodeCase{"min", parsed(R"({"k":-9223372036854775808})"), true, true,
                                        std::numeric_limits<std::int64_t>::min()}},
        std::pair{"integer", DecodeCase{"max+1", parsed(R"({"k":9223372036854775808})"), true, false, {}}},
        std::pair{"integer", DecodeCase{"missing", parsed(R"({})"), true, false, {}}},
        std::pair{"integer", DecodeCase{"null", parsed(R"({"k":null})"), true, false, {}}},
        std::pair{"unsigned", DecodeCase{"0", parsed(R"({"k":0})"), true, true, 0}},
        std::pair{"unsigned", DecodeCase{"-1", parsed(R"({"k":-1})"), true, false, {}}},
        std::pair{"unsigned", DecodeCase{"u64 max", parsed(R"({"k":18446744073709551615})"), true, true,
                                         std::numeric_limits<std::uint64_t>::max()}},
        std::pair{"unsigned", DecodeCase{"u64 max+1", parsed(R"({"k":18446744073709551616})"), true, false, {}}},
        std::pair{"text", DecodeCase{"string", parsed(R"({"k":"a"})"), true, true, "a"}},
        std::pair{"text", DecodeCase{"number", parsed(R"({"k":5})"), true, false, {}}},
        std::pair{"text", DecodeCase{"null", parsed(R"({"k":null})"), true, false, {}}},
        std::pair{"text", DecodeCase{"raw bytes", Json(), false, false, {}}},
        std::pair{"text", DecodeCase{"other key only", parsed(R"({"K":"a"})"), true, false, {}}},
        std::pair{"optional_text", DecodeCase{"missing", parsed(R"({})"), true, true, nullptr}},
        std::pair{"optional_text", DecodeCase{"null", parsed(R"({"k":null})"), true, true, nullptr}},
        std::pair{"optional_text", DecodeCase{"number", parsed(R"({"k":5})"), true, false, {}}},
        std::pair{"optional_text", DecodeCase{"raw bytes", Json(), false, false, {}}},
        std::pair{"boolean", DecodeCase{"true", parsed(R"({"k":true})"), true, true, true}},
        std::pair{"boolean", DecodeCase{"1", parsed(R"({"k":1})"), true, false, {}}},
        std::pair{"value", DecodeCase{"null", parsed(R"({"k":null})"), true, true, nullptr}},
        std::pair{"value", DecodeCase{"array", parsed(R"({"k":[1]})"), true, true, parsed("[1]")}},
        std::pair{"value", DecodeCase{"missing", parsed(R"({})"), true, false, {}}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the rest is replaced: "max+1"
      // under integer, at index 7, becomes integer_max_1_7. The index keeps names apart when two
      // labels turn into the same text.
      std::string name = info.param.first + "_" + info.param.second.what;
      for (auto& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      // The cast matters because `isalnum` is undefined for negative char values.
      return name + "_" + std::to_string(info.index);
    });

TEST(Dispatcher, SaveWithAMistypedVersionTouchesNothing) {
  TempDir dir;
  Harness h(on(dir));
  Json data = {{"plans", Json::object()}, {"notes", Json::array()}, {"cursor", 0}};
  // All three resemble the valid version 0 but have the wrong type, and owner and data are well
  // formed, so the version alone causes the refusal.
  for (const Json& version : {Json(0.0), Json("0"), Json(nullptr)}) {
    auto out = h.call("save", {{"owner", "local"}, {"version", version}, {"data", data}});
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.value, platform::invalid_argument_rejection("save", "version"));
  }
  // The directory started out new, so a version other than 0 would show that a refused save had
  // written something.
  EXPECT_EQ(h.call("load").value["version"], 0);
}

TEST(SmokeFinish, OutsideSmokeModeDoesNothing) {
  TempDir dir;
  Harness h(on(dir));
  // Even a reported failure is answered with ok and asks for no exit, whereas the same report in
  // smoke mode asks for code 2.
  auto out = h.call("smoke_finish", {{"passed", false}, {"failure", "boom"}});
  EXPECT_TRUE(out.ok);
  EXPECT_TRUE(h.app.exit_codes.empty());
}

TEST(SmokeFinish, InSmokeModeAsksForTheExitCode) {
  SetupOptions o;
  o.smoke = true;
  // Far longer than the test runs, so that the watchdog does not interfere with the exit codes
  // checked below.
  o.watchdog = std::chrono::hours(1);
  Harness h(o);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // The verdict follows `passed` alone: the second call carries a failure text and still counts as
  // passed. That text goes to the error stream in either case, and the first call, which has none,
  // prints nothing there.
  EXPECT_TRUE(h.call("smoke_finish", {{"passed", true}}).ok);
  EXPECT_TRUE(h.call("smoke_finish", {{"passed", true}, {"failure", "note"}}).ok);
  EXPECT_TRUE(h.call("smoke_finish", {{"passed", false}, {"failure", "broken step"}}).ok);
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "MIRABONT_WEBVIEW_SMOKE=true\nMIRABONT_WEBVIEW_SMOKE=true\nMIRABONT_WEBVIEW_SMOKE=false\n");
  EXPECT_EQ(err, "note\nbroken step\n");
  // One code per call, in order: 0 for passed, 2 for failed. The harness's app records them, so
  // the test process goes on running.
  EXPECT_EQ(h.app.exit_codes, (std::vector<int>{0, 0, 2}));
  EXPECT_FALSE(h.call("smoke_finish", Json::object()).ok) << "`passed` is required";
}

}  // namespace
}  // namespace mirabont::testing
