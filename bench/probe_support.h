#pragma once
// Shared pieces of the bench-only window programs: the clock that the driver shares with
// them, the line they print when the page's first call is answered, and the end of the
// program when the driver closes its standard input.
#include <glib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>

namespace mirabont::bench {

// CLOCK_MONOTONIC is one clock for every process of the machine, so the driver can
// subtract its own spawn moment from the moment a probe reports.
inline std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

inline void report_first_answer() {
  std::printf("FIRST_ANSWER_NS %lld\n", static_cast<long long>(monotonic_ns()));
  std::fflush(stdout);
}

// Calls `quit` on the main loop once standard input reaches its end.
inline void quit_on_stdin_end(std::function<void()> quit) {
  auto* owned = new std::function<void()>(std::move(quit));
  GIOChannel* channel = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                 +[](GIOChannel*, GIOCondition, gpointer data) -> gboolean {
                   char buffer[256];
                   if (read(STDIN_FILENO, buffer, sizeof buffer) > 0) return TRUE;
                   (*static_cast<std::function<void()>*>(data))();
                   return FALSE;
                 },
                 owned);
  g_io_channel_unref(channel);
}

}  // namespace mirabont::bench
