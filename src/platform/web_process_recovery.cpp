/*
 * Bases the choice on two remembered facts: when the last reload was, and whether the page has
 * called since.
 */
#include "platform/web_process_recovery.h"

namespace mirabont::platform {

WebProcessRecovery::Step WebProcessRecovery::on_process_ended(Clock::time_point now) {
  if (reloaded_at_ && (!page_called_ || now - *reloaded_at_ < kQuickEnd)) return Step::give_up;
  reloaded_at_ = now;
  page_called_ = false;
  return Step::reload;
}

}  // namespace mirabont::platform
