// The upload body's chunks and the progress percentages they report.
#include <gtest/gtest.h>

#include "backend/uploads.h"

namespace mirabont::testing {
namespace {

// Drives the chunk reader over bodies of known size and compares chunk count, sizes and reported
// percentages with figures worked out by hand. `run` reads to the end, gathers the callback's
// values here and checks that the pieces join up to the input. The last test goes through
// `stream_upload` instead, with a channel that throws, and reads the request body as a transport
// would.
struct Reported {
  std::vector<int> percents;
  std::size_t chunks = 0;
  std::string reassembled;
  std::size_t largest = 0;
};

Reported run(std::size_t size) {
  Reported r;
  std::string body(size, '\0');
  // Neighbouring bytes differ by 7 modulo 256, so a byte lost or doubled at a chunk's edge spoils
  // the comparison below.
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 7 + 3);
  UploadChunks chunks(body, [&](int p) { r.percents.push_back(p); });
  while (auto chunk = chunks.next()) {
    ++r.chunks;
    r.largest = std::max(r.largest, chunk->size());
    r.reassembled += *chunk;
  }
  EXPECT_EQ(r.reassembled, body);
  EXPECT_FALSE(chunks.next());  // stays at the end
  return r;
}

TEST(UploadChunks, PercentagesRiseOncePerChunkAndEndAt100) {
  struct Case {
    std::size_t size, chunks;
    std::vector<int> percents;
  };
  // Percentages are rounded down after counting the chunk: of 150000 bytes, 65536 is 43.7% and
  // 131072 is 87.4%, giving 43 and 87.
  for (const Case& c : {Case{100, 1, {100}}, Case{65536, 1, {100}}, Case{65537, 2, {99, 100}},
                        Case{131072, 2, {50, 100}}, Case{150000, 3, {43, 87, 100}}, Case{1, 1, {100}}}) {
    auto r = run(c.size);
    EXPECT_EQ(r.chunks, c.chunks) << c.size;
    EXPECT_EQ(r.percents, c.percents) << c.size;
    EXPECT_LE(r.largest, 65536u);
  }
}

TEST(UploadChunks, ALargeBodySkipsZeroAndNeverRepeats) {
  auto r = run(10'000'000);
  EXPECT_EQ(r.chunks, 153u);
  ASSERT_FALSE(r.percents.empty());
  EXPECT_EQ(r.percents.front(), 1);  // the first chunk's 0 is not sent
  EXPECT_EQ(r.percents.back(), 100);
  for (std::size_t i = 1; i < r.percents.size(); ++i) EXPECT_LT(r.percents[i - 1], r.percents[i]);
  // A chunk is about 0.66% of this body, less than one percent, so no whole number from 1 to 100
  // is jumped over; the chunks that repeat a percentage report nothing.
  EXPECT_EQ(r.percents.size(), 100u);
}

// An application whose channel always fails: the upload must not notice.
class FailingChannel final : public platform::AppHandle {
 public:
  void request_exit(int) override {}
  void send_channel(const std::string&, const platform::Json&) override { throw std::runtime_error("page gone"); }
};

TEST(UploadChunks, AFailedReportDoesNotStopTheStream) {
  FailingChannel app;
  platform::HttpRequest request;
  std::string body(200000, 'y');
  stream_upload(request, body, app, "c");
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body_length, body.size());
  std::string streamed;
  // A full chunk of 65536 bytes fills this buffer four times; a read of 0 bytes ends the loop.
  char buffer[16384];  // smaller than a chunk: a chunk may take several reads
  while (std::size_t n = request.read_body(buffer, sizeof buffer)) streamed.append(buffer, n);
  EXPECT_EQ(streamed, body);
}

}  // namespace
}  // namespace mirabont::testing
