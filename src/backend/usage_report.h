#pragma once
// `report_usage`: checks one usage batch, adds where it comes from and posts it to the usage
// endpoint with no token. The answer tells the page whether it is done with the batch.
#include <string>

#include "backend/usage_batch.h"
#include "main/app_state.h"

namespace mirabont {

inline constexpr std::size_t kMaxUsageEvents = 16;

// True when the batch is answered true without being sent: no events, more than 16, or a
// session that is not a UUID. (Smoke-test mode skips every batch as well.)
bool skip_usage_batch(const UsageBatch& batch);

// The posted body: build, events (event, reason?, seq, target?), platform, session, surface.
std::string usage_body(const UsageBatch& batch, const std::string& build);

// Whether the page may forget a batch answered with this status.
bool usage_batch_done(long status);

struct UsageOutcome {
  bool done;          // the answer for the page
  std::string error;  // "usage_unavailable" when the endpoint gave no answer
};

// Sends one checked batch to the usage endpoint (or skips it, see above).
UsageOutcome send_usage_batch(AppState& state, const UsageBatch& batch);

}  // namespace mirabont
