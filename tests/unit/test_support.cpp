/*
 * Gives tests temporary directories, in-process command calls and child processes. Harness sets up
 * the records once; each call then wraps an Answer whose callback writes into shared storage and
 * passes it to dispatch_command. call() and message() read that storage without waiting, while
 * call_and_wait() blocks for an answer that may come from another thread.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace mirabont::testing {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "mirabont-test-XXXXXX").string();
  char* made = mkdtemp(templ.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Gives the owner access again first, since a directory left read-only could not be emptied.
  // Errors go to `ignored` because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

Harness::Harness(SetupOptions options) {
  auto result = setup_app(options);
  if (!result.records) throw std::runtime_error("setup failed: " + result.error);
  records_ = std::move(result.records);
  context_ = std::make_unique<CommandContext>(CommandContext{*records_, app, tasks_});
}

Outcome Harness::call(const std::string& name, const platform::Json& args, bool args_valid) {
  // The callback holds its own share, so a command answering after the return still writes to live
  // memory; the copy handed back no longer changes.
  auto outcome = std::make_shared<Outcome>();
  platform::BridgeCall call;
  call.name = name;
  call.args = args;
  call.args_valid = args_valid;
  call.answer = std::make_shared<platform::Answer>([outcome](bool ok, const platform::Json& value) {
    outcome->answered = true;
    outcome->ok = ok;
    outcome->value = value;
  });
  outcome->dispatched = dispatch_command(*context_, call);
  if (!outcome->dispatched) return *outcome;  // untouched: the shell answers it
  call.answer.reset();  // a command that forgot to answer settles here with a rejection
  return *outcome;
}

std::string Harness::message(std::string_view text) {
  auto reply = std::make_shared<std::string>();
  platform::BridgeCall call;
  call.answer = platform::Answer::sending_text([reply](bool ok, std::string&& value_text) {
    *reply = (ok ? "{\"ok\":" : "{\"err\":") + value_text + "}";
  });
  // When reading returns false, nothing is dispatched and no rejection is added here.
  if (platform::read_bridge_message(text, call) && !dispatch_command(*context_, call))
    call.answer->reject(platform::not_found_rejection(call.name));
  return *reply;
}

Outcome Harness::call_and_wait(const std::string& name, const platform::Json& args, std::chrono::milliseconds limit) {
  struct Waiter {
    std::mutex lock;
    std::condition_variable done;
    Outcome outcome;
  };
  auto waiter = std::make_shared<Waiter>();
  platform::BridgeCall call;
  call.name = name;
  call.args = args;
  call.answer = std::make_shared<platform::Answer>([waiter](bool ok, const platform::Json& value) {
    std::lock_guard guard(waiter->lock);
    waiter->outcome.answered = true;
    waiter->outcome.ok = ok;
    waiter->outcome.value = value;
    waiter->done.notify_all();
  });
  bool dispatched = dispatch_command(*context_, call);
  // Must come before the lock below: if this drops the last reference, the rejection runs the
  // callback here, and that takes the same mutex.
  call.answer.reset();
  std::unique_lock guard(waiter->lock);
  waiter->outcome.dispatched = dispatched;
  if (dispatched) waiter->done.wait_for(guard, limit, [&] { return waiter->outcome.answered; });
  return waiter->outcome;
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A write end of stdin left open in the child would keep it from ever seeing end of input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; the caller then sees exit code 127.
    _exit(127);
  }
  // With its own copies of the write ends open, the parent's reads would never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Input is written on its own thread while both outputs are drained, since a full pipe in one
  // direction could otherwise block parent and child on each other.
  std::thread writer([fd = in[1], input] {
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(fd, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  auto drain = [](int fd, std::string& into) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<size_t>(n));
    close(fd);
  };
  ProcessResult result;
  std::thread err_reader([&] { drain(err[0], result.err); });
  drain(out[0], result.out);
  err_reader.join();
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit with 3 gives 3; death by signal 9 gives 128 + 9 = 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace mirabont::testing
