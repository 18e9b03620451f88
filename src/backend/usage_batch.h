#pragma once
// The usage records the page hands over, read strictly: an object with exactly the known
// members (the optional ones may be missing or null) or an array of exactly the members'
// values in order; `seq` a JSON integer from 0 to 65535. A refusal describes the problem and
// names the record ("struct UsageBatch", "struct UsageEvent").
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabont {

struct UsageEvent {
  std::uint16_t seq = 0;
  std::string event;
  std::optional<std::string> target;
  std::optional<std::string> reason;
};

struct UsageBatch {
  std::string session;
  std::vector<UsageEvent> events;
};

// The batch, or the description of why it was refused.
std::variant<UsageBatch, std::string> read_usage_batch(const nlohmann::json& value);

}  // namespace mirabont
