/*
 * Passes a target to xdg-open as a child process, or to a replacement opener when one is set. The
 * replacement is shared state behind a mutex, and each open looks it up afresh.
 */
#include "platform/browser.h"

#include <glib.h>

#include <mutex>

namespace mirabont::platform {
namespace {

std::mutex g_lock;
Opener g_opener;

bool xdg_open(const std::string& target) {
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};
  GError* error = nullptr;
  // Success means only that the process started; its exit status is not collected here.
  bool started = g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                               static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                        G_SPAWN_STDERR_TO_DEV_NULL),
                               nullptr, nullptr, nullptr, &error);
  g_clear_error(&error);
  return started;
}

bool open_target(const std::string& target) {
  // Calling a copy after the lock is released lets an opener replace itself without deadlocking on
  // the mutex.
  Opener opener;
  {
    std::lock_guard guard(g_lock);
    opener = g_opener;
  }
  return opener ? opener(target) : xdg_open(target);
}

Opener test_opener() {
  std::lock_guard guard(g_lock);
  return g_opener;
}

}  // namespace

bool open_in_browser(const std::string& url) { return open_target(url); }
bool open_file(const std::string& path) { return open_target(path); }

std::string open_file_and_wait(const std::string& path) {
  if (Opener opener = test_opener()) return opener(path) ? "" : "the handler ended without success";
  // A fixed program path, so the search path cannot pick what runs.
  const char* argv[] = {"/usr/bin/xdg-open", path.c_str(), nullptr};
  GError* error = nullptr;
  int status = 0;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_CHILD_INHERITS_STDIN, nullptr, nullptr,
                    nullptr, nullptr, &status, &error)) {
    // The message belongs to the error, so it is copied before the error is freed.
    std::string reason = error ? error->message : "the handler could not be started";
    g_clear_error(&error);
    return reason;
  }
  // A successful spawn says nothing of the outcome: a handler exiting with status 3, or killed by
  // a signal, is caught here.
  if (!g_spawn_check_wait_status(status, &error)) {
    g_clear_error(&error);
    return "the handler ended without success";
  }
  return "";
}

void set_opener_for_tests(Opener opener) {
  std::lock_guard guard(g_lock);
  g_opener = std::move(opener);
}

}  // namespace mirabont::platform
