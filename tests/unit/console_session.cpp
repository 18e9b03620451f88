/*
 * Runs a program as a child with its input and output on two pipes and talks to it in lines of
 * JSON. The constructor forks and execs, `ask` writes one command and reads until a line carries
 * the same id, and `finish` closes the input and collects the exit code. Bytes read past a line
 * wait in `pending_` for the next `ask`.
 */
#include "console_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace mirabont::testing {

ConsoleSession::ConsoleSession(const std::vector<std::string>& argv) {
  int in[2], out[2];
  if (pipe(in) || pipe(out)) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent gives up the child's ends; if it kept out[1], `read` would never see the end of the
  // output.
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
}

ConsoleSession::~ConsoleSession() {
  if (pid_ > 0) finish();
}

nlohmann::json ConsoleSession::ask(const nlohmann::json& command) {
  std::string text = command.dump() + "\n";
  if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return nullptr;
  for (;;) {
    auto lf = pending_.find('\n');
    if (lf == std::string::npos) {
      char buffer[4096];
      ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return nullptr;
      pending_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    std::string line = pending_.substr(0, lf);
    pending_.erase(0, lf + 1);
    lines.push_back(line);
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_object() && parsed.contains("id") && parsed["id"] == command["id"]) return parsed;
  }
}

int ConsoleSession::finish() {
  if (pid_ <= 0) return -1;
  close(in_);
  // Draining before `waitpid` keeps a child with much left to print from blocking on a full pipe.
  char buffer[4096];
  ssize_t n;
  while ((n = read(out_, buffer, sizeof buffer)) > 0) pending_.append(buffer, static_cast<size_t>(n));
  close(out_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mirabont::testing
