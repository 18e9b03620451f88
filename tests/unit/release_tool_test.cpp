// The release tool (tools/sign-release) with a key pair made for this run, and what it signs
// checked by the program: directly, and through the bridge console's update options against
// a loopback update host.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "https_test_server.h"
#include "test_support.h"
#include "update/base64url.h"
#include "update/verify.h"
#include "update_test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;
namespace fs = std::filesystem;

// Runs the signing tool as a child process on a new Ed25519 key and a small image, then gives its
// results to the program's own verification. The tool prints the public key on the first line of
// its output and writes latest.json to the output folder. One test verifies these with the update
// functions, another through the console process, which fetches the manifest from a local HTTPS
// server. Key, image and manifest share the fixture's temporary folder.
const std::string kTool = std::string(TESTS_SOURCE_DIR) + "/../tools/sign-release";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReleaseTool : public ::testing::Test {
 protected:
  // The folder and the image bytes are declared further down, but members are initialised before
  // this body runs, so both are ready here.
  ReleaseTool() {
    auto made = run_process({"/usr/bin/env", "openssl", "genpkey", "-algorithm", "ed25519", "-out", key_file()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    std::ofstream(image_file(), std::ios::binary) << image;
  }
  std::string key_file() const { return (dir.path() / "update-key.pem").string(); }
  std::string image_file() const { return (dir.path() / "image.dmg").string(); }
  // Key and image are parameters so that a test can pass unsuitable ones; the output folder stays
  // the same, so a later successful run would replace latest.json.
  ProcessResult sign(const std::string& version, const std::string& key, const std::string& image_path) {
    return run_process({kTool, "--key", key, "--version", version, "--image", image_path, "--out", dir.path().string()});
  }

  TempDir dir;
  const std::string image = "image bytes \x01\x02\xff of the release";
};

TEST_F(ReleaseTool, SignsWhatTheProgramVerifies) {
  auto signed_release = sign("0.2.0", key_file(), image_file());
  ASSERT_EQ(signed_release.exit_code, 0) << signed_release.err;
  std::string key_text = signed_release.out.substr(0, signed_release.out.find('\n'));
  // 32 key bytes are 256 bits, which take 43 base64url characters without padding.
  EXPECT_EQ(key_text.size(), 43u);
  auto key = update::decode_base64url(key_text);
  ASSERT_TRUE(key);

  auto release = update::verify_envelope(slurp(dir.path() / "latest.json"), *key);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->version, "0.2.0");
  // The minor number counts in thousands: 0.2.0 gives 2000, and the console's own 0.1.6 gives 1006
  // further below.
  EXPECT_EQ(release->version_code, 2000u);
  const auto& artifact = release->artifacts.at("universal.dmg");
  EXPECT_TRUE(update::verify_artifact(artifact, image));
  // The manifest is unchanged and only the key differs, so the refusal comes from the signature
  // check.
  EXPECT_FALSE(update::verify_envelope(slurp(dir.path() / "latest.json"), SigningKey().public_key()));
}

TEST_F(ReleaseTool, RefusesWhatTheProgramWouldRefuse) {
  std::string empty = (dir.path() / "empty.dmg").string();
  // The temporary stream creates the file and closes it at once, leaving it with zero bytes.
  std::ofstream{empty};
  std::string ec_key = (dir.path() / "ec.pem").string();
  ASSERT_EQ(run_process({"/usr/bin/env", "openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                         "-out", ec_key})
                .exit_code,
            0);
  struct Case {
    std::string version, key, image;
  } cases[] = {
      {"0.02.0", key_file(), image_file()}, {"1.2", key_file(), image_file()}, {"1.1000.0", key_file(), image_file()},
      {"0.2.0", key_file(), empty},         {"0.2.0", ec_key, image_file()},   {"0.2.0", image_file(), image_file()},
  };
  // The versions fail for a leading zero, a missing third part and a part of 1000. The other cases
  // pass an empty image, a key of another algorithm and a file that is no key.
  for (const auto& c : cases) {
    auto result = sign(c.version, c.key, c.image);
    EXPECT_NE(result.exit_code, 0) << c.version << " " << c.key << " " << c.image;
    // All cases share one folder, so a manifest left by one of them would fail this check in the
    // later ones too.
    EXPECT_FALSE(fs::exists(dir.path() / "latest.json"));
  }
}

TEST_F(ReleaseTool, BridgeConsoleChecksAgainstTheConfiguredHostAndKey) {
  auto signed_release = sign("0.2.0", key_file(), image_file());
  ASSERT_EQ(signed_release.exit_code, 0) << signed_release.err;
  std::string key_text = signed_release.out.substr(0, signed_release.out.find('\n'));
  std::string manifest = slurp(dir.path() / "latest.json");

  HttpsTestServer server;
  // The handler refers to the manifest text, which is declared before the server and therefore
  // outlives it.
  server.server().Get("/desktop/latest.json", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(manifest, "application/json");
  });
  server.start();
  std::string root = (dir.path() / "root.pem").string();
  // The stream closes at the end of the statement, so the certificate is completely on disk before
  // the console reads it.
  std::ofstream(root) << HttpsTestServer::authority_pem();

  auto console = [&](const std::string& key) {
    auto run = run_process({BRIDGE_CONSOLE_PATH, "--data-dir", (dir.path() / "data").string(), "--update-url",
                            server.base_url() + "/desktop", "--update-key", key, "--extra-root", root},
                           "{\"id\":1,\"cmd\":\"app_version\"}\n{\"id\":2,\"cmd\":\"check_update\"}\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::map<int, Json> answers;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      Json answer = Json::parse(line);
      // Answers are filed by their id, so the test does not depend on the order in which the
      // console writes them.
      answers[answer["id"].get<int>()] = answer;
    }
    return answers;
  };
  auto trusted = console(key_text);
  EXPECT_EQ(trusted[1], (Json{{"id", 1}, {"ok", {{"version", "0.1.6"}, {"versionCode", 1006}, {"os", "macos"}}}}));
  EXPECT_EQ(trusted[2], (Json{{"id", 2}, {"ok", {{"version", "0.2.0"}, {"versionCode", 2000}, {"os", "macos"}}}}));
  // Same host and same manifest, but another key: the console must answer with an error and offer
  // no version.
  auto stranger = console(SigningKey().public_text());
  EXPECT_EQ(stranger[2], (Json{{"id", 2}, {"err", "invalid_update"}}));
}

}  // namespace
}  // namespace mirabont::testing
