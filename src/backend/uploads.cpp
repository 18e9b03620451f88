/*
 * Feeds a request body to the HTTP client piece by piece and reports progress as the pieces are
 * taken. The client pulls through `read_body`, which draws on the current chunk and asks
 * `UploadChunks` for another only when that one is used up.
 */
#include "backend/uploads.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace mirabont {

// `total_` is read from `bytes_` after the move, which relies on the members' declaration order.
// The chunk count rounds up: 65537 bytes give 2 chunks, and an empty body gives 0.
UploadChunks::UploadChunks(std::string bytes, Report report)
    : bytes_(std::move(bytes)), report_(std::move(report)), total_(bytes_.size()),
      chunks_left_((total_ + kChunkSize - 1) / kChunkSize) {}

std::optional<std::string> UploadChunks::next() {
  if (chunks_left_ == 0) return std::nullopt;
  std::uint64_t start = next_start_;
  next_start_ += kChunkSize;
  --chunks_left_;
  std::uint64_t end = std::min(total_, start + kChunkSize);
  // An empty body has no chunks and never gets here, so `total_` is not zero. A body of 200000
  // bytes reports 32, 65, 98 and 100.
  auto percent = static_cast<std::uint8_t>(end * 100 / total_);
  if (percent > highest_sent_) {
    highest_sent_ = percent;
    if (report_) report_(percent);
  }
  return bytes_.substr(start, end - start);
}

void stream_upload(platform::HttpRequest& request, std::string bytes, platform::AppHandle& app,
                   const std::string& channel) {
  struct Stream {
    UploadChunks chunks;
    std::string pending;  // what is left of the chunk being handed over
    std::size_t offset = 0;
  };
  request.method = "POST";
  request.headers.emplace_back("Content-Type", "application/json");
  // Must be read before `bytes` is moved into the stream below.
  request.body_length = bytes.size();
  // Shared because std::function may copy its callable; all copies then advance one position. The
  // report holds `app` by reference, so `app` must outlive the transfer.
  auto stream = std::make_shared<Stream>(Stream{UploadChunks(std::move(bytes),
                                                             [&app, channel](int percent) {
                                                               try {
                                                                 app.send_channel(channel, percent);
                                                               } catch (...) {
                                                               }
                                                             }),
                                                {}, 0});
  request.read_body = [stream](char* buffer, std::size_t capacity) -> std::size_t {
    if (stream->offset == stream->pending.size()) {
      auto chunk = stream->chunks.next();
      if (!chunk) return 0;
      stream->pending = std::move(*chunk);
      stream->offset = 0;
    }
    // The client's buffer may be smaller than a chunk: with a capacity of 16384, a full chunk
    // takes four calls, and its percentage is reported before the first of them copies anything.
    std::size_t n = std::min(capacity, stream->pending.size() - stream->offset);
    std::memcpy(buffer, stream->pending.data() + stream->offset, n);
    stream->offset += n;
    return n;
  };
}

}  // namespace mirabont
