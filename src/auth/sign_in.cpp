#include "auth/sign_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "auth/callback_line.h"
#include "auth/random_token.h"
#include "platform/browser.h"

namespace mirabont::auth {

const std::string_view kSuccessReply =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Cache-Control: no-store\r\n"
    "Connection: close\r\n"
    "\r\n"
    "Return to Mirabont to finish signing in. You can close this tab.";
const std::string_view kRejectionReply =
    "HTTP/1.1 400 Bad Request\r\n"
    "Connection: close\r\n"
    "\r\n";

namespace {

using Clock = std::chrono::steady_clock;

// Closes its descriptor on every way out.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

SignInOutcome failure(std::string code) { return {std::nullopt, std::move(code)}; }

void write_reply(int fd, std::string_view reply) {
  // A reply that cannot be written is ignored; MSG_NOSIGNAL keeps a closed peer from
  // raising SIGPIPE.
  std::size_t done = 0;
  while (done < reply.size()) {
    ssize_t n = send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool set_read_timeout(int fd, std::chrono::milliseconds timeout) {
  auto ms = std::max<std::chrono::milliseconds::rep>(1, timeout.count());
  timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

// Reads up to and including the first line feed. nullopt when the read fails: an error or a
// time-out, a line longer than the buffer, or a line that is not UTF-8. The whole line must
// arrive within one read timeout (each further read waits only for what is left of it), so a
// trickling client cannot hold the wait longer than a silent one.
std::optional<std::string> read_line(int fd, std::chrono::milliseconds timeout) {
  auto until = Clock::now() + timeout;
  std::string line;
  char buffer[kCallbackLineLimit];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;  // closed: what came so far is the line
    std::string_view got(buffer, static_cast<std::size_t>(n));
    auto lf = got.find('\n');
    line.append(got.substr(0, lf == std::string_view::npos ? got.size() : lf + 1));
    if (line.size() > kCallbackLineLimit) return std::nullopt;
    if (lf != std::string_view::npos) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0 || !set_read_timeout(fd, left)) return std::nullopt;
  }
  if (!is_valid_utf8(line)) return std::nullopt;
  return line;
}

}  // namespace

SignInOutcome sign_in(const std::string& provider, const std::shared_ptr<std::atomic<bool>>& cancel,
                      const SignInOptions& options) {
  if (provider != "google" && provider != "apple") return failure("unauthorized");
  auto now = options.now ? options.now : [] { return Clock::now(); };
  auto sleep = options.sleep ? options.sleep : [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };

  Socket listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.fd() < 0) return failure("callback_unavailable");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.fd(), SOMAXCONN) != 0)
    return failure("callback_unavailable");
  socklen_t length = sizeof address;
  if (getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return failure("callback_unavailable");
  int flags = fcntl(listener.fd(), F_GETFL);
  if (flags < 0 || fcntl(listener.fd(), F_SETFL, flags | O_NONBLOCK) != 0) return failure("callback_unavailable");
  int port = ntohs(address.sin_port);

  std::string verifier = random_token();
  std::string challenge = s256_challenge(verifier);
  std::string client_state = random_token();
  std::string start_url = options.backend_base_url + "/auth/start?provider=" + provider +
                          "&platform=desktop&port=" + std::to_string(port) + "&client_state=" + client_state +
                          "&challenge=" + challenge;
  if (!platform::open_in_browser(start_url)) return failure("open_browser");

  const auto opened = now();
  for (;;) {
    if (now() - opened >= options.limits.deadline) return failure("login_timeout");
    if (cancel && cancel->load()) return failure("login_cancelled");
    Socket connection(accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.fd() < 0) {
      sleep(options.limits.poll);
      continue;
    }
    if (!set_read_timeout(connection.fd(), options.limits.read_timeout)) return failure("callback_unavailable");
    auto line = read_line(connection.fd(), options.limits.read_timeout);
    if (!line) continue;  // closed without a reply; next cycle at once
    auto code = check_callback_line(*line, client_state);
    if (!code) {
      write_reply(connection.fd(), kRejectionReply);
      sleep(options.limits.poll);
      continue;
    }
    write_reply(connection.fd(), kSuccessReply);
    return {nlohmann::json{{"code", *code}, {"verifier", verifier}}, ""};
  }
}

}  // namespace mirabont::auth
