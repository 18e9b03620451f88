// Backups, note packages and `local_data` through the real commands, with the download
// folder in a temporary directory; the platform's own folder lookup (xdg-user-dirs) and a
// write cut short by a file-size limit run in a bridge console child process.
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "codecs/base64_strict.h"
#include "commands/download_file.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

namespace fs = std::filesystem;
using platform::Json;

// Standard padded base64 for the tests' input. The loop leaves `i` at the first byte not yet
// encoded, so zero, one or two bytes remain for the tail.
std::string encode_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep a byte such as 0xfb from being sign-extended, which would set the bits of its
    // neighbours. "foo" gives 0x666f6f, cut into 25, 38, 61 and 47: "Zm9v".
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  // One byte fills two characters and two bytes fill three, with the spare low bits left at zero,
  // as the strict decoder demands: "f" is 0x660000, so 25 and 32, "Zg==".
  if (bytes.size() - i == 1) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails instead of throwing.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists everything directly in the folder, so a comparison also catches a leftover or temporary
// file that nobody asked for.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// 28 bytes, one more than a multiple of three, so the encoded text ends in "==". The case that
// drops the padding relies on that.
const std::string kZip = std::string("PK\x03\x04", 4) + "rest of a stored archive";

TEST(Base64StrictTest, DecodesOnlyStrictStandardBase64) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  // An empty optional means refused, which differs from the empty string that "" decodes to.
  // "+/+/" covers the last two characters of the alphabet. In "Zh==" the h is 33, binary 100001,
  // and its low four bits belong to no byte, so they must be zero. Texts with a NUL inside need
  // the explicit length, or they would end there.
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", std::string("\xfb\xff\xbf", 3)},
      {"AAAA", std::string(3, '\0')},
      {"Zg", std::nullopt},          // padding missing
      {"Zm8", std::nullopt},
      {"Zg=", std::nullopt},         // padding short
      {"Zg===", std::nullopt},
      {"Z===", std::nullopt},        // a lone character carries no byte
      {"====", std::nullopt},
      {"Zh==", std::nullopt},        // leftover bits set
      {"Zm9=", std::nullopt},
      {"Zg==Zg==", std::nullopt},    // padding before the end
      {"Zg=a", std::nullopt},
      {"=Zm9", std::nullopt},
      {"Zm9v\n", std::nullopt},      // line breaks and spaces are not skipped
      {"Zm9\nvYmFy", std::nullopt},
      {"Zm9v YmFy", std::nullopt},
      {"Zm9v\r\nYmFy", std::nullopt},
      {"Zm-_", std::nullopt},        // the URL-safe alphabet is another alphabet
      {std::string("Zm9\0", 4), std::nullopt},
      {"Zm9\xc3\xa4", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_base64_strict(c.text), c.bytes) << Json(c.text).dump();
  // A round trip over every byte value and every tail length.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // 250 leaves one byte over, 251 two and 252 none; only 256 takes in the byte 255. The fixed
  // cases above guard against an error that encoder and decoder might share.
  for (std::size_t n = 250; n <= 256; ++n) EXPECT_EQ(decode_base64_strict(encode_base64(all.substr(0, n))), all.substr(0, n));
}

// Each test gets its own temporary directory and harness. The commands ask a hook for the download
// folder, and the hook answers with `folder`, so a test redirects or removes the folder by
// changing that member.
class DownloadFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(downloads);
    // Reads `folder` at each lookup rather than now, so a change made in the middle of a test
    // takes effect at the next command.
    set_download_folder_for_tests([this]() -> std::optional<std::string> { return folder; });
  }
  // The hook holds `this`; left in place, it would point at a destroyed fixture.
  void TearDown() override { set_download_folder_for_tests(nullptr); }
  static SetupOptions options(const TempDir& dir) {
    SetupOptions o;
    // The store lies beside the download folder, not in it, so names_in(downloads) counts only
    // what the commands saved and what a test put there.
    o.data_dir = (dir.path() / "data").string();
    return o;
  }
  // Puts a session straight into the shared state, under its lock, without going through a sign-in
  // command. From then on `owner` is the current owner instead of "local".
  void sign_in(const std::string& owner) {
    std::lock_guard guard(h.records().state.session_lock);
    h.records().state.session = Session{owner, "token", std::nullopt};
  }
  // On success `value` is the bare name of the new file within the download folder; on failure it
  // is an error word such as "write_failed".
  Outcome backup(const std::string& data, const std::string& owner = "local") {
    return h.call("save_backup", {{"owner", owner}, {"data", data}});
  }
  Outcome package(const std::string& data, const std::string& owner = "local") {
    return h.call("save_note_package", {{"owner", owner}, {"data", data}});
  }

  // Members are built in this order and destroyed in reverse: the harness and the paths need `dir`
  // first, and the harness is gone before the directory object is.
  TempDir dir;
  Harness h{options(dir)};
  fs::path downloads = dir.path() / "Downloads";
  std::optional<std::string> folder = downloads.string();
};

TEST_F(DownloadFilesTest, WritesNewPrivateFilesWithFreshNamesAndTheExactBytes) {
  std::ofstream(downloads / "older.json") << "kept";
  // Neither valid JSON nor plain ASCII: the backup must be stored byte for byte, without being
  // parsed or rewritten.
  const std::string text = "not JSON at all {\"\xc3\xa4";
  auto first = backup(text);
  auto second = backup(text);
  auto third = package(encode_base64(kZip));
  ASSERT_TRUE(first.ok && second.ok && third.ok) << first.value << second.value << third.value;

  // A random (version 4) UUID in lower case: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  const std::regex json_name("Mirabont-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.json");
  const std::regex note_name("Mirabont-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.mirnote");
  std::string a = first.value, b = second.value, c = third.value;
  EXPECT_TRUE(std::regex_match(a, json_name)) << a;
  EXPECT_TRUE(std::regex_match(c, note_name)) << c;
  EXPECT_NE(a, b);
  // Comparing the whole folder shows that the older file is still there and that no temporary file
  // was left behind.
  EXPECT_EQ(names_in(downloads), (std::set<std::string>{"older.json", a, b, c}));
  EXPECT_EQ(read_file(downloads / a), text);
  EXPECT_EQ(read_file(downloads / b), text);
  EXPECT_EQ(read_file(downloads / c), kZip);
  EXPECT_EQ(read_file(downloads / "older.json"), "kept");
  struct stat st{};
  ASSERT_EQ(stat((downloads / a).c_str(), &st), 0);
  // The umask can only be read by setting it, so the lambda sets 0 and puts the old mask back at
  // once. With the usual 022 the expected mode stays 0600; a mask that takes bits from the owner
  // lowers it too.
  EXPECT_EQ(st.st_mode & 0777, 0600u & ~[] { mode_t m = umask(0); umask(m); return m; }());
}

TEST_F(DownloadFilesTest, SizeLimitsAtTheirEdges) {
  // 64 MiB, and the limit itself is still allowed. For a package it counts the decoded bytes, not
  // the base64 text.
  const std::size_t limit = 67'108'864;
  std::string text(limit, 'x');
  auto at = backup(text);
  EXPECT_TRUE(at.ok) << at.value;
  text.push_back('x');
  EXPECT_EQ(backup(text).value, "invalid_backup");

  std::string archive = kZip + std::string(limit - kZip.size(), 'z');
  std::string encoded = encode_base64(archive);
  // 67108864 is 3 * 22369621 + 1, so the text has 22369622 groups of four characters. One more
  // byte only fills the last group further, so the text's length cannot tell the two archives
  // apart; the decoded size has to.
  ASSERT_EQ(encoded.size(), 89'478'488u);
  auto at_archive = package(encoded);
  EXPECT_TRUE(at_archive.ok) << at_archive.value;
  archive.push_back('z');
  encoded = encode_base64(archive);
  ASSERT_EQ(encoded.size(), 89'478'488u);  // same length of text, one byte more once decoded
  EXPECT_EQ(package(encoded).value, "invalid_backup");
  EXPECT_EQ(package(std::string(90'000'001, 'A')).value, "invalid_backup");
  // Just the two saves at the limit; a refused one leaves no file.
  EXPECT_EQ(names_in(downloads).size(), 2u);
}

TEST_F(DownloadFilesTest, NotePackageMustBeStrictBase64OfAZip) {
  const std::string good = encode_base64(kZip);
  struct Case {
    std::string data;
    bool ok;
  };
  // The inserted line break falls between two groups of four, where a lenient decoder would skip
  // it. The empty zip is sound base64 but starts with another signature, and "PK\x03" is one byte
  // too short to hold the one required.
  const Case cases[] = {
      {good, true},
      {good.substr(0, good.find('=')), false},                               // padding dropped
      {good.substr(0, 8) + "\n" + good.substr(8), false},                   // a line break inside
      {good + "\n", false},
      {encode_base64(std::string("PK\x05\x06", 4) + std::string(18, '\0')), false},  // the empty zip
      {encode_base64("PK\x03"), false},
      {encode_base64(""), false},
      {encode_base64("%PDF-1.7"), false},
  };
  for (const auto& c : cases) {
    auto out = package(c.data);
    EXPECT_EQ(out.ok, c.ok) << Json(c.data).dump() << " " << out.value;
    if (!c.ok) {
      EXPECT_EQ(out.value, "invalid_backup");
    }
  }
  EXPECT_EQ(names_in(downloads).size(), 1u);
}

TEST_F(DownloadFilesTest, OwnerMustBeTheCurrentOne) {
  const std::string zip = encode_base64(kZip);
  EXPECT_TRUE(backup("{}", "local").ok);
  EXPECT_TRUE(package(zip, "local").ok);
  EXPECT_EQ(backup("{}", "acct-1").value, "invalid_backup");
  EXPECT_EQ(package(zip, "acct-1").value, "invalid_backup");
  sign_in("acct-1");
  EXPECT_EQ(backup("{}", "local").value, "invalid_backup");
  EXPECT_EQ(package(zip, "local").value, "invalid_backup");
  // A longer name that begins with the current owner's must fail too, so the comparison has to
  // cover the whole string.
  EXPECT_EQ(backup("{}", "acct-1x").value, "invalid_backup");
  EXPECT_TRUE(backup("{}", "acct-1").ok);
  EXPECT_TRUE(package(zip, "acct-1").ok);
  EXPECT_EQ(names_in(downloads).size(), 4u);
}

// Two different failures: a folder that is named but absent gives "write_failed" and is not
// created, while no folder name at all gives "backup_folder".
TEST_F(DownloadFilesTest, MissingOrUnnamedFolder) {
  folder = (dir.path() / "absent").string();
  EXPECT_EQ(backup("{}").value, "write_failed");
  EXPECT_EQ(package(encode_base64(kZip)).value, "write_failed");
  EXPECT_FALSE(fs::exists(dir.path() / "absent"));
  folder.reset();
  EXPECT_EQ(backup("{}").value, "backup_folder");
  EXPECT_EQ(package(encode_base64(kZip)).value, "backup_folder");
}

TEST_F(DownloadFilesTest, ArgumentsAreCheckedBeforeAnythingRuns) {
  EXPECT_FALSE(h.call("save_backup", {{"owner", "local"}}).ok);
  EXPECT_FALSE(h.call("save_backup", {{"owner", "local"}, {"data", Json::object()}}).ok);
  // The data is a string here, so the owner's type is what gets the call refused.
  EXPECT_FALSE(h.call("save_note_package", {{"owner", 1}, {"data", "UEsDBA=="}}).ok);
  EXPECT_TRUE(names_in(downloads).empty());
}

TEST_F(DownloadFilesTest, LocalDataReadsTheSignedOutRow) {
  // No row yet is a success with null, not an error.
  auto empty = h.call("local_data");
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.value, nullptr);
  // The cursor is 2 here and 9 in the account's row, so reading the wrong row would show.
  const Json workspace = {{"cursor", 2}, {"notes", Json::array()}, {"plans", Json::object()}};
  ASSERT_TRUE(h.call("save", {{"owner", "local"}, {"version", 0}, {"data", workspace}}).ok);
  sign_in("acct-1");
  ASSERT_TRUE(h.call("save", {{"owner", "acct-1"}, {"version", 0},
                              {"data", {{"cursor", 9}, {"notes", Json::array()}, {"plans", Json::object()}}}})
                  .ok);
  EXPECT_EQ(h.call("local_data").value, workspace);  // the same row while someone is signed in

  auto& state = h.records().state;
  {
    // The scope ends the lock before local_data is called again below.
    std::lock_guard guard(state.db_lock);
    ASSERT_EQ(sqlite3_exec(state.db, "UPDATE calendars SET payload='{broken' WHERE owner='local'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
  }
  auto broken = h.call("local_data");
  EXPECT_FALSE(broken.ok);
  // A damaged row is reported as an error; null would make it look as if nothing had ever been
  // saved.
  EXPECT_EQ(broken.value, "invalid_storage");
}

// The real folder lookup and a write cut short, in a child whose environment we choose.
class DownloadFolderProcessTest : public ::testing::Test {
 protected:
  // XDG_DOWNLOAD_DIR set to `line` (or no user-dirs.dirs when empty); `limits` runs first.
  ProcessResult run(const std::string& user_dirs_line, const std::string& input, const std::string& limits = "") {
    fs::create_directories(home / ".config");
    // An empty line writes no file but does not remove one from an earlier call, so within a test
    // the runs without it must come first.
    if (!user_dirs_line.empty()) std::ofstream(home / ".config" / "user-dirs.dirs") << user_dirs_line << "\n";
    // bash -c takes the argument after the script as $0, here the console's path. Limits and
    // ignored signals set by `limits` survive the exec. The single quotes keep spaces in the paths
    // intact but would not withstand a quote in them.
    std::string script = limits + "exec env HOME='" + home.string() + "' XDG_CONFIG_HOME='" +
                         (home / ".config").string() + "' \"$0\" --data-dir '" + (dir.path() / "data").string() + "'";
    return run_process({"/bin/bash", "-c", script, BRIDGE_CONSOLE_PATH}, input);
  }
  // One request as a line of JSON; the answer repeats its id, which is why the expected outputs
  // carry "id":1.
  static std::string save_line(const std::string& data) {
    return Json{{"id", 1}, {"cmd", "save_backup"}, {"args", {{"owner", "local"}, {"data", data}}}}.dump() + "\n";
  }
  TempDir dir;
  fs::path home = dir.path() / "home";
};

TEST_F(DownloadFolderProcessTest, UsesTheXdgDownloadFolderAndNeverCreatesIt) {
  auto unnamed = run("", save_line("{}"));
  EXPECT_EQ(unnamed.out, "{\"id\":1,\"err\":\"backup_folder\"}\n") << unnamed.err;
  EXPECT_FALSE(fs::exists(home / "Downloads"));

  // Without xdg-user-dirs set up, the home folder's Downloads that their defaults name.
  fs::create_directory(home / "Downloads");
  auto fallback = run("", save_line("{\"b\":2}"));
  auto saved = Json::parse(fallback.out);
  ASSERT_TRUE(saved.contains("ok")) << fallback.out << fallback.err;
  EXPECT_EQ(read_file(home / "Downloads" / saved["ok"].get<std::string>()), "{\"b\":2}");

  // No shell touches this line: $HOME reaches the file as written, and the folder lookup expands
  // it to the child's HOME.
  auto missing = run("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"", save_line("{}"));
  EXPECT_EQ(missing.out, "{\"id\":1,\"err\":\"write_failed\"}\n") << missing.err;
  EXPECT_FALSE(fs::exists(home / "Fetched"));

  fs::create_directory(home / "Fetched");
  auto written = run("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"", save_line("{\"a\":1}"));
  auto answer = Json::parse(written.out);
  ASSERT_TRUE(answer.contains("ok")) << written.out << written.err;
  EXPECT_EQ(read_file(home / "Fetched" / answer["ok"].get<std::string>()), "{\"a\":1}");
}

TEST_F(DownloadFolderProcessTest, AWriteCutShortLeavesNoFile) {
  fs::create_directories(home / "Fetched");
  // The limit (in KiB) lets the store open but stops the 2 MiB backup part of the way in;
  // SIGXFSZ is ignored so that the write fails with EFBIG instead of killing the process.
  auto cut = run("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"", save_line(std::string(2 << 20, 'b')),
                 "trap '' XFSZ; ulimit -f 512; ");
  EXPECT_EQ(cut.out, "{\"id\":1,\"err\":\"write_failed\"}\n") << cut.err;
  // Not even a partial file under its final or a temporary name may remain.
  EXPECT_TRUE(names_in(home / "Fetched").empty());

  // 100 KiB under the same 512 KiB limit succeeds, so the failure above came from the size and not
  // from the setup.
  auto small = run("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"", save_line(std::string(100 << 10, 'b')),
                   "trap '' XFSZ; ulimit -f 512; ");
  EXPECT_TRUE(Json::parse(small.out).contains("ok")) << small.out << small.err;  // under the limit it works
  EXPECT_EQ(names_in(home / "Fetched").size(), 1u);
}

}  // namespace
}  // namespace mirabont::testing
