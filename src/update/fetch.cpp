/*
 * Fetches one body through the HTTP client and turns every outcome into either the bytes or one of
 * two errors. The head callback can stop the exchange early and leaves its reason in a local that
 * is read once the client returns; the body size is then checked again.
 */
#include "update/fetch.h"

#include <charconv>
#include <optional>

namespace mirabont::update {
namespace {

std::optional<std::uint64_t> announced_length(const platform::HttpResponse& head) {
  for (const auto& [name, value] : head.headers) {
    if (name != "content-length") continue;
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // A length too large to read is certainly over any limit.
    if (error == std::errc::result_out_of_range) return UINT64_MAX;
    // A value that is not digits to its end, such as "12x", is passed over as if no length had
    // been announced.
    if (error == std::errc() && end == value.data() + value.size()) return length;
  }
  return std::nullopt;
}

}  // namespace

std::variant<std::string, UpdateError> fetch_bounded(const platform::HttpClient& client, const std::string& url,
                                                     std::uint64_t limit, std::chrono::milliseconds time_limit) {
  std::optional<UpdateError> refused;
  platform::HttpRequest request;
  request.url = url;
  request.deadline = time_limit;
  // The client reads 0 as "no limit"; a limit of 0 is then enforced on the body below.
  request.max_response_bytes = static_cast<std::size_t>(limit == 0 ? 1 : limit);
  request.reserve_full_body = true;
  request.on_head = [&](const platform::HttpResponse& head) {
    if (head.status != 200) refused = UpdateError::update_offline;
    else if (auto length = announced_length(head); length && *length > limit) refused = UpdateError::invalid_update;
    return !refused;
  };

  auto result = client.perform(request);
  // Comes before the client's own result, so that the reason for stopping at the head decides the
  // answer.
  if (refused) return *refused;
  if (!result.ok()) return result.failure == platform::HttpFailure::too_large ? UpdateError::invalid_update : UpdateError::update_offline;
  if (result.response->status != 200) return UpdateError::update_offline;
  // With a limit of 0 the client was allowed 1 byte, so a one-byte body is caught here: 1 > 0.
  if (result.response->body.size() > limit) return UpdateError::invalid_update;
  return std::move(result.response->body);
}

}  // namespace mirabont::update
