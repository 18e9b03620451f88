// `check_update` and `install_update` through the real dispatcher against an update host on
// loopback HTTPS, signed with a fresh key each run; and `fetch_bounded` on its own for the
// limits that the commands fix (the 180 s image limit is passed shorter here).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <regex>
#include <set>

#include "https_test_server.h"
#include "platform/browser.h"
#include "test_support.h"
#include "update/fetch.h"
#include "update/installer.h"
#include "update_test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;
namespace fs = std::filesystem;

// Holds stalling handlers until the test ends, so the server can stop.
class Gate {
 public:
  // The predicate lets a handler that arrives after open() pass at once, and sends one that wakes
  // without cause back to waiting.
  void wait() {
    std::unique_lock guard(lock_);
    opened_.wait(guard, [this] { return open_; });
  }
  // The flag stays set, so one call releases the handlers now waiting as well as any that come
  // later. notify_all is needed because several requests may be held at once.
  void open() {
    std::lock_guard guard(lock_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;
};

// How the host answers the manifest request.
enum class Serve { plain, chunked, redirect, not_found, announce_too_long, stall_after_head };

// Fixture that plays the update host. Handlers run on the server's threads while the test thread
// changes what they serve, so manifest, mode and image_body are copied under the lock, and the
// lists of what was seen grow under it. Tests set the state first, then run a command, then look
// at the lists.
class UpdateHost : public ::testing::Test {
 protected:
  UpdateHost() {
    auto& s = server.server();
    s.Get("/desktop/latest.json", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      Serve serve;
      {
        // Body and mode are copied in one step, so they belong to the same serve_manifest call,
        // and the answer is built after the lock is released.
        std::lock_guard guard(lock);
        checks.push_back(req.get_param_value("check"));
        body = manifest;
        serve = mode;
      }
      ++manifest_requests;
      switch (serve) {
        case Serve::plain: return res.set_content(body, "application/json");
        case Serve::chunked: return chunked(res, body);
        case Serve::redirect:
          res.status = 302;
          return res.set_header("Location", "/desktop/elsewhere/latest.json");
        case Serve::not_found:
          res.status = 404;
          return res.set_content(body, "application/json");
        // Content-Length says 65537, one byte over the 65536 that ManifestSizeLimit shows to be
        // accepted, so the head alone gives the client its reason to refuse.
        case Serve::announce_too_long:
          return res.set_content_provider(65537, "application/json", [this](size_t, size_t, httplib::DataSink&) {
            gate.wait();  // a client that waited for this body would run into its time limit
            return false;
          });
        // The client gets a good status and headers but no byte of body. The provider returns
        // false only once the gate opens, so the client's own time limit has to end the request.
        case Serve::stall_after_head:
          return res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink&) {
            gate.wait();
            return false;
          });
      }
    });
    // Serves a valid, newer release, so a client that followed the redirect would report an update
    // instead of failing. publish reads only key and image, which do not change, so no lock is
    // needed.
    s.Get("/desktop/elsewhere/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(publish("0.2.0", 2000), "application/json");
    });
    // Also matches /desktop/elsewhere/latest.json. httplib takes the first matching route, so that
    // one must stay registered before this one.
    s.Get(R"(/desktop/([^/]+)/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      {
        std::lock_guard guard(lock);
        image_paths.push_back(req.path);
        body = image_body;
      }
      // The requested file name picks the behaviour. Here 7 bytes arrive and then nothing, so the
      // time limit must cover the body and not just the wait for the head.
      if (req.path.find("stall") != std::string::npos)
        return res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
          sink.write("partial", 7);
          gate.wait();
          return false;
        });
      if (req.path.find("endless") != std::string::npos)  // until the client hangs up (or 1 GiB)
        return res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
          // Blocks of 64 KiB with no announced length. Once the client hangs up, write returns
          // false and that ends the provider.
          static const std::string block(65536, 'e');
          if (offset >= (1u << 30)) return false;
          return sink.write(block.data(), block.size());
        });
      if (req.path.find("chunked") != std::string::npos) return chunked(res, body);
      res.set_content(body, "application/octet-stream");
    });
    server.start();
    // Stands in for the system's opener in the whole process: it records each path and reports the
    // success the test has chosen.
    platform::set_opener_for_tests([this](const std::string& path) {
      std::lock_guard guard(lock);
      opened.push_back(path);
      return opener_succeeds;
    });
    serve_release("0.2.0", 2000);
  }
  ~UpdateHost() override {
    // The installed lambda captures this fixture, so it has to go before the fixture does.
    platform::set_opener_for_tests(nullptr);
    // Must happen here, before the members are destroyed: the server cannot finish while one of
    // its handlers still waits at the gate.
    gate.open();
  }

  // Sends the body without a Content-Length, in pieces of at most 4096 bytes: 65537 bytes go out
  // as 16 full pieces and one of a single byte, and the next call ends the body. The lambda keeps
  // its own copy because it runs after the route handler has returned.
  void chunked(httplib::Response& res, std::string body) {
    res.set_chunked_content_provider("application/json", [body](size_t offset, httplib::DataSink& sink) {
      if (offset < body.size()) sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
      else sink.done();
      return true;
    });
  }

  // Size and digest come from image, not from image_body. A test that changes image_body thus
  // makes the host serve something other than what was signed.
  std::string publish(const std::string& version, std::uint64_t code) {
    return envelope(key, release_payload_for(version, code, image));
  }
  void serve_release(const std::string& version, std::uint64_t code, Serve how = Serve::plain) {
    serve_manifest(publish(version, code), how);
  }
  void serve_manifest(std::string body, Serve how = Serve::plain) {
    std::lock_guard guard(lock);
    manifest = std::move(body);
    mode = how;
  }

  SetupOptions options(bool smoke = false) {
    SetupOptions o;
    o.smoke = smoke;
    o.watchdog = std::chrono::hours(1);
    o.data_dir = (dir.path() / "data").string();
    o.http.extra_root_pem = HttpsTestServer::authority_pem();
    o.settings.update_base_url = server.base_url() + "/desktop";
    o.settings.update_public_key = key.public_text();
    return o;
  }

  // Dispatches a call and waits for its answer, which task commands give from another thread.
  Outcome run(Harness& harness, const std::string& name, const Json& args = Json::object()) {
    CommandContext context{harness.records(), harness.app, tasks};
    // Shared with the answer callback, which may run on a task thread, so the promise lives as
    // long as either side needs it.
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto answered = promise->get_future();
    platform::BridgeCall call;
    call.name = name;
    call.args = args;
    call.answer = std::make_shared<platform::Answer>([promise](bool ok, const Json& value) {
      // set_value throws if it is called a second time, so a command may answer only once.
      promise->set_value(Outcome{true, true, ok, value});
    });
    EXPECT_TRUE(dispatch_command(context, call)) << name;
    // Blocks with no time limit of its own; the limits come from the command being run.
    return answered.get();
  }
  Outcome install(Harness& harness, std::uint64_t code) { return run(harness, "install_update", {{"versionCode", code}}); }

  fs::path updates_dir() const { return dir.path() / "cache" / kAppIdentifier / "updates"; }
  // A missing updates directory counts as no folders, since directory_iterator would throw on it.
  // Tests must point the application's cache_dir at the "cache" folder for this path to be the one
  // in use.
  std::vector<fs::path> install_folders() const {
    std::vector<fs::path> found;
    if (fs::exists(updates_dir()))
      for (const auto& entry : fs::directory_iterator(updates_dir())) found.push_back(entry.path());
    return found;
  }
  std::shared_ptr<platform::HttpClient> client() {
    platform::HttpSettings settings;
    settings.extra_root_pem = HttpsTestServer::authority_pem();
    std::string error;
    return platform::HttpClient::create(settings, error);
  }

  TempDir dir;
  SigningKey key;
  // 15 + 1000 + 3 = 1018 bytes. It must stay declared before image_body, which is initialised from
  // it.
  const std::string image = "MIRABONT-IMAGE:" + std::string(1000, '\x7f') + "end";
  std::mutex lock;
  std::string manifest, image_body = image;
  Serve mode = Serve::plain;
  bool opener_succeeds = true;
  std::vector<std::string> checks, image_paths, opened;
  // Atomic because handlers count outside the lock and tests read it directly.
  std::atomic<int> manifest_requests{0};
  Gate gate;
  // Declared after the gate, the lock and the served data, so it is destroyed before them and no
  // handler can outlive what it uses.
  HttpsTestServer server;
  platform::TaskRuntime tasks;
};

const Json kNewer = {{"version", "0.2.0"}, {"versionCode", 2000}, {"os", "macos"}};

TEST_F(UpdateHost, AppVersionIsThisBuild) {
  Harness h(options());
  auto answer = run(h, "app_version");
  ASSERT_TRUE(answer.ok);
  // The code follows from the version: 0 * 1000000 + 1 * 1000 + 6 = 1006.
  EXPECT_EQ(answer.value, (Json{{"version", "0.1.6"}, {"versionCode", 1006}, {"os", "macos"}}));
}

TEST_F(UpdateHost, CheckReportsOnlyANewerSignedRelease) {
  Harness h(options());
  // A valid release that is not newer is a success with the value null, while a manifest that
  // fails its checks is an error. Version 0.2.0 stands for code 2000, so 2001 is refused although
  // it is newer than this build.
  struct Case {
    std::string manifest;
    bool ok;
    Json value;
  } cases[] = {
      {publish("0.2.0", 2000), true, kNewer},
      {publish("0.1.6", 1006), true, nullptr},  // the running build's own release
      {publish("0.1.5", 1005), true, nullptr},
      {envelope(SigningKey(), release_payload_for("0.2.0", 2000, image)), false, "invalid_update"},
      {publish("0.2.0", 2001), false, "invalid_update"},
      {"not a manifest", false, "invalid_update"},
  };
  for (const auto& c : cases) {
    serve_manifest(c.manifest);
    auto answer = run(h, "check_update");
    EXPECT_EQ(answer.ok, c.ok) << c.manifest;
    EXPECT_EQ(answer.value, c.value) << c.manifest;
  }
  // Every request asks under a fresh version 4 UUID.
  std::lock_guard guard(lock);
  // A repeated id would make the set smaller than the list.
  std::set<std::string> distinct(checks.begin(), checks.end());
  EXPECT_EQ(distinct.size(), checks.size());
  for (const auto& id : checks)
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << id;
}

TEST_F(UpdateHost, KeySettingThatIsNoKeyTrustsNothing) {
  // A 32-byte key takes 43 base64url characters without padding, so the second text is one too
  // long and the third one too short. The setting is part of the options, hence a new Harness for
  // each text.
  for (const std::string& text : {std::string(), key.public_text() + "=", key.public_text().substr(0, 42), std::string(43, 'A')}) {
    auto o = options();
    o.settings.update_public_key = text;
    Harness h(o);
    auto answer = run(h, "check_update");
    EXPECT_FALSE(answer.ok) << text;
    EXPECT_EQ(answer.value, "invalid_update") << text;
  }
}

TEST_F(UpdateHost, ManifestAnswersOtherThan200AreOffline) {
  Harness h(options());
  for (Serve how : {Serve::redirect, Serve::not_found}) {
    serve_release("0.2.0", 2000, how);  // the redirect's target, and the 404's body, are valid
    auto answer = run(h, "check_update");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "update_offline");
  }
}

TEST_F(UpdateHost, ManifestSizeLimit) {
  Harness h(options());
  std::string good = publish("0.2.0", 2000);
  // Spaces after the JSON value are allowed, so the padding brings the manifest to exactly 65536
  // bytes and leaves it valid.
  std::string at_limit = good + std::string(65536 - good.size(), ' ');
  struct Case {
    std::string body;
    Serve how;
    Json value;
  } cases[] = {
      {at_limit, Serve::plain, kNewer},
      {at_limit, Serve::chunked, kNewer},
      {at_limit + " ", Serve::chunked, "invalid_update"},  // no length announced: refused while reading
      {at_limit + " ", Serve::plain, "invalid_update"},
      {"", Serve::announce_too_long, "invalid_update"},  // announced, and never read
  };
  for (const auto& c : cases) {
    serve_manifest(c.body, c.how);
    auto answer = run(h, "check_update");
    // The value tells the refusals apart: update_offline in the announced case would mean that the
    // client had waited for the body.
    EXPECT_EQ(answer.value, c.value) << static_cast<int>(c.how) << " " << c.body.size();
  }
}

TEST_F(UpdateHost, ManifestStalledAfterTheHeadIsOfflineAtItsTimeLimit) {
  Harness h(options());
  // The gate opens only in the fixture's destructor, so the server cannot end this request first.
  // The test lasts as long as the command's own manifest limit.
  serve_release("0.2.0", 2000, Serve::stall_after_head);
  auto answer = run(h, "check_update");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "update_offline");
}

TEST_F(UpdateHost, SmokeModeSendsNoRequest) {
  Harness h(options(true));
  // With a cache directory set, the refusal below cannot be the installer_failed that a missing
  // one gives.
  h.app.cache_dir = (dir.path() / "cache").string();
  auto check = run(h, "check_update");
  EXPECT_TRUE(check.ok);
  EXPECT_EQ(check.value, nullptr);
  auto installed = install(h, 2000);
  EXPECT_FALSE(installed.ok);
  EXPECT_EQ(installed.value, "invalid_update");
  EXPECT_EQ(manifest_requests, 0);
  EXPECT_TRUE(h.app.exit_codes.empty());
}

TEST_F(UpdateHost, InstallWritesPrivatelyOpensAndQuits) {
  Harness h(options());
  h.app.cache_dir = (dir.path() / "cache").string();
  // The same release is installed twice to show that a second install neither reuses nor trips
  // over the first one's folder.
  for (int round = 0; round < 2; ++round) {
    auto answer = install(h, 2000);
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value, nullptr);
  }
  EXPECT_EQ(h.app.exit_codes, (std::vector<int>{0, 0}));
  EXPECT_EQ(image_paths, (std::vector<std::string>{"/desktop/0.2.0/Mirabont-0.2.0-universal.dmg",
                                                   "/desktop/0.2.0/Mirabont-0.2.0-universal.dmg"}));
  // Two installs, two folders, each holding the image; both were opened.
  auto folders = install_folders();
  ASSERT_EQ(folders.size(), 2u);
  std::set<std::string> expected_opened;
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  mode_t mask = umask(0);
  umask(mask);
  for (const auto& folder : folders) {
    EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // 07777 also takes in the setuid, setgid and sticky bits, so none of them may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    auto file = folder / "Mirabont-0.2.0-universal.dmg";
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The file has ordinary permissions, for example 0644 under a umask of 022. The 0700 folder
    // around it is what keeps other users out.
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), image);
    expected_opened.insert(file.string());
  }
  // Compared as sets because directory order is unspecified.
  EXPECT_EQ(std::set<std::string>(opened.begin(), opened.end()), expected_opened);
}

TEST_F(UpdateHost, InstallRefusesWhatIsNotTheOfferedSignedImage) {
  Harness h(options());
  h.app.cache_dir = (dir.path() / "cache").string();
  std::string altered = image, shorter = image.substr(1), longer = image + "x";
  // Flips the lowest bit of one byte. The length stays the same, so only the digest can tell the
  // images apart.
  altered[5] ^= 1;
  // The first three cases fail on the manifest, before any download; the last three fail only once
  // the image has been fetched. In the second case the offered code matches the manifest, yet 1006
  // is not newer than this build, so it too is release_changed.
  struct Case {
    const char* what;
    std::string manifest, image;
    std::uint64_t offered;
    const char* code;
    bool image_requested;
  } cases[] = {
      {"another release offered", publish("0.2.0", 2000), image, 1999, "release_changed", false},
      {"the running build's release", publish("0.1.6", 1006), image, 1006, "release_changed", false},
      {"signed with another key", envelope(SigningKey(), release_payload_for("0.2.0", 2000, image)), image, 2000,
       "invalid_update", false},
      {"image altered by one byte", publish("0.2.0", 2000), altered, 2000, "invalid_update", true},
      {"image one byte short", publish("0.2.0", 2000), shorter, 2000, "invalid_update", true},
      {"image one byte long", publish("0.2.0", 2000), longer, 2000, "invalid_update", true},
  };
  for (const auto& c : cases) {
    serve_manifest(c.manifest);
    {
      std::lock_guard guard(lock);
      image_body = c.image;
      image_paths.clear();
    }
    auto answer = install(h, c.offered);
    EXPECT_FALSE(answer.ok) << c.what;
    EXPECT_EQ(answer.value, c.code) << c.what;
    EXPECT_EQ(image_paths.empty(), !c.image_requested) << c.what;
  }
  // Nothing was written, nothing opened, nobody asked to quit.
  EXPECT_FALSE(fs::exists(updates_dir()));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(h.app.exit_codes.empty());
}

TEST_F(UpdateHost, FailedOpeningLeavesNoImageAndNoFolder) {
  Harness h(options());
  h.app.cache_dir = (dir.path() / "cache").string();
  opener_succeeds = false;
  auto answer = install(h, 2000);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "installer_failed");
  EXPECT_EQ(opened.size(), 1u);
  // Only the folder made for this install is removed; the updates directory above it stays.
  EXPECT_TRUE(fs::is_directory(updates_dir()));
  EXPECT_TRUE(install_folders().empty());
  EXPECT_TRUE(h.app.exit_codes.empty());
}

TEST_F(UpdateHost, NowhereToWriteIsInstallerFailed) {
  Harness h(options());
  auto unresolved = install(h, 2000);  // the application names no cache directory
  EXPECT_EQ(unresolved.value, "installer_failed");

  fs::create_directories(dir.path() / "cache" / kAppIdentifier);
  // A plain file at this path keeps the updates directory from being created.
  std::ofstream(updates_dir()) << "a file where the folder belongs";
  h.app.cache_dir = (dir.path() / "cache").string();
  auto blocked = install(h, 2000);
  EXPECT_EQ(blocked.value, "installer_failed");
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(h.app.exit_codes.empty());
}

TEST_F(UpdateHost, BadVersionCodeIsRefusedBeforeAnyRequest) {
  Harness h(options());
  // 2000.0 is refused although it equals 2000, because it is a floating-point JSON value. A
  // missing argument and a null get the same rejection as a wrong type.
  for (const Json& args : {Json{{"versionCode", -1}}, Json{{"versionCode", 2000.0}}, Json{{"versionCode", "2000"}},
                           Json::object(), Json{{"versionCode", nullptr}}}) {
    auto answer = run(h, "install_update", args);
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_EQ(answer.value, platform::invalid_argument_rejection("install_update", "versionCode")) << args;
  }
  EXPECT_EQ(manifest_requests, 0);
}

TEST_F(UpdateHost, FetchBoundedLimits) {
  auto c = client();
  const std::string base = server.base_url() + "/desktop/0.2.0/";
  const std::chrono::milliseconds patient{30'000};  // wide: only the stalled case should meet its deadline
  // The limit is the most that may arrive, not the expected length. The words "chunked", "endless"
  // and "stall" in the file names select the matching branch of the host's image route.
  struct Case {
    const char* file;
    std::uint64_t limit;
    std::chrono::milliseconds time;
    std::variant<std::string, update::UpdateError> expected;
  } cases[] = {
      {"image", image.size(), patient, image},
      {"image", image.size() + 100, patient, image},  // a shorter body is the caller's to judge
      {"image", image.size() - 1, patient, update::UpdateError::invalid_update},
      {"chunked-image", image.size(), patient, image},
      {"chunked-image", image.size() - 1, patient, update::UpdateError::invalid_update},
      {"endless-image", 1 << 20, patient, update::UpdateError::invalid_update},  // stopped at the limit, not the deadline
      {"stall-image", 1 << 20, std::chrono::milliseconds(1500), update::UpdateError::update_offline},
  };
  for (const auto& cs : cases) {
    auto got = update::fetch_bounded(*c, base + cs.file, cs.limit, cs.time);
    EXPECT_EQ(got, cs.expected) << cs.file << " " << cs.limit;
  }
  // A connection that cannot be made gives the same error as a missed deadline. The expected error
  // is wrapped because a variant compares only with another variant.
  EXPECT_EQ(update::fetch_bounded(*c, "https://127.0.0.1:1/desktop/x", 10, patient), (std::variant<std::string, update::UpdateError>(update::UpdateError::update_offline)));
}

// The real handler, without the stand-in: it must be waited for and its failure seen. A file
// that does not exist makes it fail without opening anything.
TEST(OpenInstaller, WaitsForTheHandlerAndSeesItFail) {
  platform::set_opener_for_tests(nullptr);
  TempDir dir;
  auto error = update::open_installer((dir.path() / "missing" / "Mirabont-0.2.0-universal.dmg").string());
  ASSERT_TRUE(error);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(error->rfind("installer failed", 0), 0u) << *error;
}

}  // namespace
}  // namespace mirabont::testing
