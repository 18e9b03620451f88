// The data handler's down-mix and rate conversion, fed exact blocks as a device delivers them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "audio/down_converter.h"

namespace mirabont::testing {
namespace {

using platform::InputConfig;
using platform::SampleFormat;
using Block = std::vector<std::byte>;

// Copies the samples' bytes in the machine's own byte order. T cannot be deduced from a braced
// list, so such calls spell it out, as in block<float>({nan, 0.5f}); block(ramp(0, 5)) needs no
// type.
template <typename T>
Block block(std::vector<T> samples) {
  Block bytes(samples.size() * sizeof(T));
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// `frame` holds one interleaved frame and `times` counts frames: {0.5f, -0.5f} six times gives 12
// floats, the two channels in turn.
template <typename T>
std::vector<T> repeat(std::vector<T> frame, int times) {
  std::vector<T> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

// Frames 0..13 of a mono ramp, x = 1024 * i, i.e. i / 32 as a float.
std::vector<std::int16_t> ramp(int from, int to) {
  std::vector<std::int16_t> out;
  // `to` is left out, so ramp(0, 5) and ramp(5, 8) join without a gap or a repeat. The value fits
  // 16 bits up to i = 31; 32 would give 32768.
  for (int i = from; i < to; ++i) out.push_back(static_cast<std::int16_t>(1024 * i));
  return out;
}

// One handler takes all the blocks, so whatever it carries from one to the next shows in the
// result. The samples are read straight after the last call, so the handler must have stored them
// before it returns.
std::vector<std::int16_t> run(const InputConfig& config, const std::vector<Block>& blocks) {
  auto buffer = std::make_shared<audio::SampleBuffer>();
  auto handler = audio::make_data_handler(config, buffer);
  EXPECT_TRUE(handler.has_value());
  // ASSERT_TRUE cannot be used in a function that returns a value, so the check above only notes
  // the failure and the empty result ends the run.
  if (!handler) return {};
  for (const auto& b : blocks) {
    // Delivered one byte off alignment: a device owes no alignment to the sample type.
    Block shifted(b.size() + 1);
    std::memcpy(shifted.data() + 1, b.data(), b.size());
    (*handler)(std::span<const std::byte>(shifted).subspan(1));
  }
  return buffer->samples;
}

TEST(DownConverter, ConvertsExactBlocks) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    InputConfig config;
    std::vector<Block> blocks;
    std::vector<std::int16_t> expected;
  };
  // Expected values are the mean over the channels and the joined frames, times 32767, cut toward
  // zero: 0.5 gives 16383.5, so 16383; -100 / 32768 gives -99.997, so -99. At 44.1 kHz an output
  // is due every 2.75625 frames, at 2.76, 5.51, 8.27, 11.03 and 13.78, each rounded up to a whole
  // frame. The first averages frames 0, 1 and 2 to 1 / 32, so 1023.
  const Case cases[] = {
      {"48 kHz stereo, opposite halves cancel", {48000, 2, SampleFormat::f32},
       {block(repeat<float>({0.5f, -0.5f}, 6))}, {0, 0}},
      {"48 kHz stereo, both halves at 0.5", {48000, 2, SampleFormat::f32},
       {block(repeat<float>({0.5f, 0.5f}, 6))}, {16383, 16383}},
      // Outputs after frames 3, 6, 9, 12 and 14: means of 3, 3, 3, 3 and then 2 frames.
      {"44.1 kHz, phase carried across odd blocks", {44100, 1, SampleFormat::s16},
       {block(ramp(0, 5)), block(ramp(5, 8)), block(ramp(8, 9)), block(ramp(9, 14))},
       {1023, 4095, 7167, 10239, 12799}},
      {"44.1 kHz, the same frames in one block", {44100, 1, SampleFormat::s16}, {block(ramp(0, 14))},
       {1023, 4095, 7167, 10239, 12799}},
      {"48 kHz, sum and count carried across blocks", {48000, 1, SampleFormat::s16},
       {block<std::int16_t>({16384}), block<std::int16_t>({0, -16384, 16384}), block<std::int16_t>({16384, 16384})},
       {0, 16383}},
      {"16 kHz, one sample per frame", {16000, 1, SampleFormat::s16},
       {block<std::int16_t>({100, -100, 32767, -32768})}, {99, -99, 32766, -32767}},
      {"float at and beyond full scale", {16000, 1, SampleFormat::f32},
       {block<float>({1.0f, -1.0f, 1.5f, -7.0f, inf, -inf})}, {32767, -32767, 32767, -32767, 32767, -32767}},
      {"float that is not a number", {16000, 1, SampleFormat::f32}, {block<float>({nan, 0.5f})}, {0, 16383}},
      {"16-bit unsigned", {16000, 1, SampleFormat::u16}, {block<std::uint16_t>({32768, 0, 65535})}, {0, -32767, 32766}},
      {"32-bit signed", {16000, 1, SampleFormat::s32},
       {block<std::int32_t>({1 << 30, std::numeric_limits<std::int32_t>::min(), -(1 << 29)})}, {16383, -32767, -8191}},
      // A trailing half frame is dropped, not carried into the next block.
      {"partial frame at a block's end", {48000, 2, SampleFormat::s16},
       {block<std::int16_t>({16384, 0, 16384, 0, 16384, 0, -32768}), block(repeat<std::int16_t>({16384, 0}, 3))},
       {8191, 8191}},
      {"three-channel mix", {16000, 3, SampleFormat::f32}, {block<float>({0.3f, 0.3f, 0.3f, 1.0f, -1.0f, 0.0f})},
       {9830, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.config, c.blocks), c.expected) << c.name;
}

TEST(DownConverter, FormatsWithoutConversionHaveNoHandler) {
  auto buffer = std::make_shared<audio::SampleBuffer>();
  EXPECT_FALSE(audio::make_data_handler({48000, 2, SampleFormat::unsupported}, buffer).has_value());
}

TEST(DownConverter, StopsAtThirtySecondsWithoutGrowingTheBuffer) {
  auto buffer = std::make_shared<audio::SampleBuffer>();
  // Leaves room for two of the five samples to come. The capacity must already cover kMaxSamples
  // here, or storing those two would move the buffer.
  buffer->samples.assign(audio::kMaxSamples - 2, 0);
  const auto* storage = buffer->samples.data();
  const auto capacity = buffer->samples.capacity();
  auto handler = audio::make_data_handler({16000, 1, SampleFormat::s16}, buffer);
  ASSERT_TRUE(handler);

  Block five = block<std::int16_t>({16384, 16384, 16384, 16384, 16384});
  (*handler)(five);
  ASSERT_EQ(buffer->samples.size(), audio::kMaxSamples);
  // The filler is zero, so 16383 in the last place shows that a converted sample landed there.
  EXPECT_EQ(buffer->samples.back(), 16383);
  (*handler)(five);
  EXPECT_EQ(buffer->samples.size(), audio::kMaxSamples);
  EXPECT_EQ(buffer->samples.data(), storage);
  EXPECT_EQ(buffer->samples.capacity(), capacity);
}

}  // namespace
}  // namespace mirabont::testing
