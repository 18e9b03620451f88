/*
 * Posts one batch of usage events and reduces the reply to whether the page may drop it.
 * send_usage_batch filters first, builds the JSON through usage_body and lets usage_batch_done
 * judge the status. It keeps no queue and no retry loop, so a batch answered false is left to the
 * caller.
 */
#include "backend/usage_report.h"

#include "codecs/uuid_text.h"
#include "config/context.h"

namespace mirabont {

bool skip_usage_batch(const UsageBatch& batch) {
  return batch.events.empty() || batch.events.size() > kMaxUsageEvents || !parse_uuid(batch.session);
}

std::string usage_body(const UsageBatch& batch, const std::string& build) {
  // The JSON object keeps its members in ascending byte order, which is the order wanted here.
  nlohmann::json events = nlohmann::json::array();
  for (const auto& e : batch.events) {
    nlohmann::json event{{"event", e.event}, {"seq", e.seq}};
    // An absent reason or target leaves its key out instead of writing null.
    if (e.reason) event["reason"] = *e.reason;
    if (e.target) event["target"] = *e.target;
    events.push_back(std::move(event));
  }
  return nlohmann::json{{"build", build},
                        {"events", std::move(events)},
                        {"platform", "macos"},
                        {"session", batch.session},
                        {"surface", "desktop"}}
      .dump();
}

bool usage_batch_done(long status) {
  if (status >= 200 && status <= 299) return true;
  // A 404 is final, since resending the same batch is not expected to help; 408, 429, 3xx and 5xx
  // leave it pending.
  return status >= 400 && status <= 499 && status != 408 && status != 429;
}

UsageOutcome send_usage_batch(AppState& state, const UsageBatch& batch) {
  if (state.smoke || skip_usage_batch(batch)) return {true, ""};

  static const std::string build = config::build_context().identity.version_text;
  platform::HttpRequest request;
  request.method = "POST";
  request.url = state.settings.usage_url;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = usage_body(batch, build);
  request.deadline = state.timings.usage_deadline;
  request.on_head = [](const platform::HttpResponse&) { return false; };  // only the status counts
  auto result = state.client->perform(request);
  if (!result.ok()) return {false, "usage_unavailable"};
  // A 503 gives false with an empty error, unlike a request that got no response.
  return {usage_batch_done(result.response->status), ""};
}

}  // namespace mirabont
