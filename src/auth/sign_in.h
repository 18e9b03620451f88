#pragma once
// Browser sign-in with a loopback callback: a one-off listener on 127.0.0.1, the default
// browser sent to the backend's start page with a proof-key challenge, and a wait for the
// browser to come back with the code. Blocking; run it as a blocking task. The waits are
// options so that tests can shorten them or drive a clock of their own.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace mirabont::auth {

struct SignInLimits {
  std::chrono::milliseconds deadline{120'000};  // from the browser's opening
  std::chrono::milliseconds poll{80};           // sleep between empty wait cycles
  std::chrono::milliseconds read_timeout{2'000};
};

struct SignInOptions {
  std::string backend_base_url;
  SignInLimits limits;
  // Replaceable clock and sleep; the defaults are the monotonic clock and a real sleep.
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
};

struct SignInOutcome {
  std::optional<nlohmann::json> result;  // {"code", "verifier"}
  std::string error;                     // the code when there is no result
};

constexpr std::size_t kCallbackLineLimit = 8192;

// The provider must be "google" or "apple". The flag is read at the start of every wait cycle.
SignInOutcome sign_in(const std::string& provider, const std::shared_ptr<std::atomic<bool>>& cancel,
                      const SignInOptions& options);

// The two replies, byte for byte.
extern const std::string_view kSuccessReply;
extern const std::string_view kRejectionReply;

}  // namespace mirabont::auth
