#pragma once
// A real HTTPS server on 127.0.0.1 for tests of the HTTP client and its callers. Its
// certificate is signed by a throw-away test authority made once per test process; clients
// trust it through the test-only extra root setting (`authority_pem`). A server may instead
// present a chain through an intermediate authority that the test authority signed.
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace mirabont::testing {

class HttpsTestServer {
 public:
  enum class Issuer { authority, intermediate };
  explicit HttpsTestServer(Issuer issuer = Issuer::authority);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // Register routes before `start`.
  httplib::SSLServer& server() { return *server_; }
  void start();
  int port() const { return port_; }
  std::string base_url() const;  // "https://127.0.0.1:PORT"

  // PEM of the test authority, and of an unrelated one that signed nothing here.
  static const std::string& authority_pem();
  static const std::string& stranger_pem();
  static const std::string& intermediate_pem();

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace mirabont::testing
