#pragma once
// The fixed waits of the backend bridge, gathered so that tests can shorten them. The
// client's own 95-second deadline is an HTTP setting (SetupOptions::http).
#include <chrono>

#include "auth/sign_in.h"

namespace mirabont {

struct BridgeTimings {
  std::chrono::milliseconds short_deadline{12'000};  // "wallet" and "catalog"
  std::chrono::milliseconds usage_deadline{6'000};   // usage batches
  auth::SignInLimits sign_in;
};

}  // namespace mirabont
