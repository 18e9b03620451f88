#pragma once
// What the window does when the web view's content process ends unexpectedly (a crash,
// seen inside Mesa's software renderer, or the memory limit): it reloads the page, which
// boots again from `load` since every commit is already saved. When the process ends again
// at once - before the reloaded page reached the bridge, or within `kQuickEnd` of the reload -
// reloading again would only repeat it, so the window shows a native message instead.
// The clock is the caller's, so the rule is tested without waiting.
#include <chrono>
#include <optional>

namespace mirabont::platform {

class WebProcessRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kQuickEnd{10};

  enum class Step { reload, give_up };

  // The content process ended at `now`: reload, or give up. A reload is remembered.
  Step on_process_ended(Clock::time_point now);
  // The page called the bridge: it booted since the last reload.
  void on_page_call() { page_called_ = true; }
  // The user asked for the page again after a give-up; it counts as a reload at `now`.
  void on_user_reload(Clock::time_point now) {
    reloaded_at_ = now;
    page_called_ = false;
  }

 private:
  std::optional<Clock::time_point> reloaded_at_;
  bool page_called_ = false;
};

}  // namespace mirabont::platform
