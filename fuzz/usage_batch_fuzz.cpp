// The usage batch reader never crashes on any JSON value, and an accepted batch becomes a
// body that reads back with the same events.
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "backend/usage_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return 0;
  auto read = mirabont::read_usage_batch(value);
  auto* batch = std::get_if<mirabont::UsageBatch>(&read);
  if (!batch) {
    if (std::get<std::string>(read).find("struct Usage") == std::string::npos) std::abort();
    return 0;
  }
  (void)mirabont::skip_usage_batch(*batch);
  auto body = nlohmann::json::parse(mirabont::usage_body(*batch, "0.1.6"));
  if (body["events"].size() != batch->events.size() || body["session"] != batch->session) std::abort();
  for (std::size_t i = 0; i < batch->events.size(); ++i)
    if (body["events"][i]["seq"] != batch->events[i].seq) std::abort();
  return 0;
}
