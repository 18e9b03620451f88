#pragma once
// Loopback hosts that never answer: a listener that accepts every connection and then says
// nothing until the test hangs up, and a port with nothing listening (connections refused).
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirabont::testing {

class SilentServer {
 public:
  SilentServer();
  ~SilentServer();  // hangs up first
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string base_url() const;  // "https://127.0.0.1:PORT"
  // Waits until `count` connections were accepted; false after a minute (a guard against a hang).
  bool wait_for_connections(std::size_t count);
  std::size_t accepted() const;
  // Closes every connection and every later one at once: what waits on this host then fails.
  void hang_up();

 private:
  void serve();
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> connections_;
  std::size_t accepted_ = 0;
  bool hung_up_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// "https://127.0.0.1:PORT" for a loopback port that was free a moment ago, so nothing listens.
std::string refused_base_url();

}  // namespace mirabont::testing
