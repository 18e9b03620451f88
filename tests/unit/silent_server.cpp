/*
 * Plays hosts that accept a connection and leave it unanswered: one thread accepts and keeps the
 * descriptors open without reading or writing, until `hang_up` closes them. That thread and the
 * test share the counter, the descriptor list and the two flags under `lock_`, while the listener
 * and port are set before the thread starts. The destructor hangs up, raises the stop flag and
 * joins the thread before it closes the listener.
 */
#include "silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace mirabont::testing {
namespace {

// A TCP socket bound to 127.0.0.1 on a port the system chose; answers the port.
int bind_loopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in `address` is still 0, which asks the system to choose one; `getsockname` then
  // writes the chosen port back.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

SilentServer::SilentServer() {
  listener_ = bind_loopback(port_);
  if (listen(listener_, 4096) != 0) {
    close(listener_);
    throw std::runtime_error("listen failed");
  }
  thread_ = std::thread([this] { serve(); });
}

SilentServer::~SilentServer() {
  hang_up();
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  thread_.join();
  close(listener_);
}

void SilentServer::serve() {
  for (;;) {
    {
      std::lock_guard guard(lock_);
      if (stopping_) return;
    }
    pollfd wanted{listener_, POLLIN, 0};
    if (poll(&wanted, 1, 100) <= 0) continue;  // a short wake-up only to see `stopping_`
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard guard(lock_);
    ++accepted_;
    // A connection that arrives after the hang-up still counts as accepted, but is closed at once.
    if (hung_up_) close(fd);
    else connections_.push_back(fd);
    changed_.notify_all();
  }
}

std::string SilentServer::base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

bool SilentServer::wait_for_connections(std::size_t count) {
  std::unique_lock guard(lock_);
  // Connections accepted before this call count as well.
  return changed_.wait_for(guard, std::chrono::minutes(1), [&] { return accepted_ >= count; });
}

std::size_t SilentServer::accepted() const {
  std::lock_guard guard(lock_);
  return accepted_;
}

void SilentServer::hang_up() {
  std::lock_guard guard(lock_);
  hung_up_ = true;
  for (int fd : connections_) close(fd);
  connections_.clear();
}

std::string refused_base_url() {
  int port = 0;
  // The socket never listens, and closing it releases the port.
  close(bind_loopback(port));
  return "https://127.0.0.1:" + std::to_string(port);
}

}  // namespace mirabont::testing
