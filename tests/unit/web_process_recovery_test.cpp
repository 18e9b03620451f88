// When the web content process ends: reload, unless it ended again at once after a reload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web_process_recovery.h"

namespace mirabont::testing {
namespace {

using platform::WebProcessRecovery;
using Step = WebProcessRecovery::Step;

// One event of a run: the process ends at `at` seconds (expecting `step`), the page calls the
// bridge, or the user asks for the page again after the message.
struct Event {
  // Only `ended` has an outcome to check; for the other two kinds `step` keeps its default and is
  // not read.
  enum Kind { ended, page_call, user_reload } kind;
  int at = 0;
  Step step = Step::reload;
};

TEST(WebProcessRecovery, ReloadsUnlessTheProcessEndsAgainAtOnce) {
  // `count()` drops the unit and the table uses the number as seconds, so `kQuickEnd` has to stay
  // in seconds. Taking it from the class lets the boundary cases move with it.
  const auto quick = static_cast<int>(WebProcessRecovery::kQuickEnd.count());
  struct Case {
    const char* name;
    std::vector<Event> events;
  };
  // After a reload, an end is forgiven only if the page has called the bridge since and at least
  // `quick` seconds have passed since that reload. In the last case the reload at 50 is followed
  // by a call at 51 and an end at 50 + quick + 1, so both hold. Without the call, even 300 seconds
  // do not help.
  const Case cases[] = {
      {"the first end reloads", {{Event::ended, 5, Step::reload}}},
      {"a later end after the page came back reloads again",
       {{Event::ended, 0, Step::reload}, {Event::page_call, 1}, {Event::ended, 600, Step::reload},
        {Event::page_call, 601}, {Event::ended, 1200, Step::reload}}},
      {"an end before the reloaded page reached the bridge gives up",
       {{Event::ended, 0, Step::reload}, {Event::ended, 1, Step::give_up}}},
      {"the page never came back, however long it took",
       {{Event::ended, 0, Step::reload}, {Event::ended, 300, Step::give_up}}},
      {"an end soon after the reloaded page booted gives up",
       {{Event::ended, 0, Step::reload}, {Event::page_call, 1}, {Event::ended, quick - 1, Step::give_up}}},
      {"an end exactly the quick time after the reload is a new one",
       {{Event::ended, 0, Step::reload}, {Event::page_call, 1}, {Event::ended, quick, Step::reload}}},
      {"a bridge call before the first end does not count for the reload",
       {{Event::page_call, 0}, {Event::ended, 100, Step::reload}, {Event::ended, 101, Step::give_up}}},
      {"the user's reload counts as a reload",
       {{Event::ended, 0, Step::reload}, {Event::ended, 1, Step::give_up}, {Event::user_reload, 50},
        {Event::ended, 51, Step::give_up}}},
      {"after the user's reload the page may end again later",
       {{Event::ended, 0, Step::reload}, {Event::ended, 1, Step::give_up}, {Event::user_reload, 50},
        {Event::page_call, 51}, {Event::ended, 50 + quick + 1, Step::reload}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, since it remembers the last reload and whether the page called.
    WebProcessRecovery recovery;
    // Far from the clock's zero, so an event at second 0 cannot be mistaken for a default time
    // point.
    const WebProcessRecovery::Clock::time_point start{std::chrono::hours(1000)};
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = c.events[i];
      auto now = start + std::chrono::seconds(e.at);
      // A page call carries no time: what counts is that it came after the reload, while the quick
      // period runs from the reload itself.
      if (e.kind == Event::page_call) recovery.on_page_call();
      else if (e.kind == Event::user_reload) recovery.on_user_reload(now);
      else EXPECT_EQ(recovery.on_process_ended(now), e.step) << "event " << i;
    }
  }
}

}  // namespace
}  // namespace mirabont::testing
