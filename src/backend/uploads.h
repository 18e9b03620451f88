#pragma once
// Streamed attachment uploads: the body goes to the HTTP client in chunks of 65536 bytes, and
// each time a chunk is handed over the share handed over so far is sent on the page's
// progress channel as a whole percentage, only when it has risen (so 0 is never sent).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/bridge.h"
#include "platform/http_client.h"

namespace mirabont {

class UploadChunks {
 public:
  static constexpr std::uint64_t kChunkSize = 65536;
  using Report = std::function<void(int percent)>;

  UploadChunks(std::string bytes, Report report);
  // The next chunk (a copy of at most kChunkSize bytes), or nullopt at the end of the body.
  std::optional<std::string> next();

 private:
  std::string bytes_;
  Report report_;
  std::uint64_t total_;
  std::uint8_t highest_sent_ = 0;
  std::uint64_t next_start_ = 0;
  std::uint64_t chunks_left_;
};

// Makes `request` a POST of `bytes` as JSON with a known length, streamed from an
// UploadChunks that reports on `channel`. A failed report is ignored.
void stream_upload(platform::HttpRequest& request, std::string bytes, platform::AppHandle& app,
                   const std::string& channel);

}  // namespace mirabont
