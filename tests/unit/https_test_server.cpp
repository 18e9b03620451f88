#include "https_test_server.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace mirabont::testing {
namespace {

struct Material {
  std::string dir, authority, stranger, intermediate;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void sh(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

const Material& material() {
  static std::once_flag once;
  static Material m;
  std::call_once(once, [] {
    std::string templ = (std::filesystem::temp_directory_path() / "mirabont-tls-XXXXXX").string();
    m.dir = mkdtemp(templ.data());
    const std::string d = m.dir;
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes";
    sh("cd " + d + " && openssl req -x509 " + ec + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Mirabont Test CA'");
    sh("cd " + d + " && openssl req -x509 " + ec + " -keyout other.key -out other.pem -days 2 -subj '/CN=Stranger CA'");
    sh("cd " + d + " && openssl req " + ec + " -keyout server.key -out server.csr -subj '/CN=localhost'");
    std::ofstream(d + "/san.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    sh("cd " + d + " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
       "-extfile san.ext -out server.pem");
    // leaf.pem and mid.pem: the chain of a server whose certificate an intermediate signed.
    std::ofstream(d + "/mid.ext") << "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n";
    sh("cd " + d + " && openssl req " + ec + " -keyout mid.key -out mid.csr -subj '/CN=Mirabont Test Intermediate'");
    sh("cd " + d + " && openssl x509 -req -in mid.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
       "-extfile mid.ext -out mid.pem");
    sh("cd " + d + " && openssl x509 -req -in server.csr -CA mid.pem -CAkey mid.key -CAcreateserial -days 2 "
       "-extfile san.ext -out leaf.pem");
    m.authority = slurp(d + "/ca.pem");
    m.intermediate = slurp(d + "/mid.pem");
    std::ofstream(d + "/chain.pem") << slurp(d + "/leaf.pem") << m.intermediate;
    m.stranger = slurp(d + "/other.pem");
  });
  return m;
}

}  // namespace

HttpsTestServer::HttpsTestServer(Issuer issuer) {
  const auto& m = material();
  const std::string certificate = m.dir + (issuer == Issuer::authority ? "/server.pem" : "/chain.pem");
  server_ = std::make_unique<httplib::SSLServer>(certificate.c_str(), (m.dir + "/server.key").c_str());
  if (!server_->is_valid()) throw std::runtime_error("test TLS server could not load its certificate");
}

HttpsTestServer::~HttpsTestServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void HttpsTestServer::start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("no free port for the test server");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string HttpsTestServer::base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

const std::string& HttpsTestServer::authority_pem() { return material().authority; }
const std::string& HttpsTestServer::stranger_pem() { return material().stranger; }
const std::string& HttpsTestServer::intermediate_pem() { return material().intermediate; }

}  // namespace mirabont::testing
