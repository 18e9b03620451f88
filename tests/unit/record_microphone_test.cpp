// The recording loop with a test device and a simulated clock: every check interval the
// clock moves on and the test may feed blocks, report an error or stop the recording.
#include <gtest/gtest.h>

#include <functional>

#include "audio/record_microphone.h"
#include "test_audio_input.h"

namespace mirabont::testing {
namespace {

using namespace std::chrono_literals;
using platform::InputConfig;
using platform::SampleFormat;

// Drives the recording loop without real waiting. The sleep callback moves a stored clock on,
// counts the pause and then calls the test's hook, from which a test feeds samples, raises a
// stream error or sets the stop flag. The test device counts the streams built and released, which
// shows whether a finished call gave its stream back. The callbacks point at the run itself, so
// the run has to outlive the recording call.
struct SimulatedRun {
  std::chrono::steady_clock::time_point now{};
  int sleeps = 0;
  std::function<void(int tick)> on_tick;  // after each pause, with its number from 1

  audio::RecordTiming timing() {
    audio::RecordTiming t;
    t.now = [this] { return now; };
    t.sleep = [this](std::chrono::milliseconds pause) {
      now += pause;
      ++sleeps;
      if (on_tick) on_tick(sleeps);
    };
    return t;
  }
};

// A recording becomes a text that equals no error code, so one string comparison checks a failure
// and also reports an unexpected success.
std::string error_of(const std::variant<audio::Recording, std::string>& result) {
  auto* code = std::get_if<std::string>(&result);
  return code ? *code : "(a recording)";
}

// The sign alternates, giving 0, -1, 2, -3 and so on. Values fit 16 bits as long as n is at most
// 32768.
std::vector<std::int16_t> counting(std::size_t n) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::int16_t>(i % 2 ? -int(i) : int(i)));
  return out;
}

TEST(RecordMicrophone, DeviceFailuresAnswerTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(TestAudioInput&)> arrange;
    std::string code;
    // Expected number of streams both built and released. Only the failed start has 1: its stream
    // exists by then and must still be given back.
    int streams;
  };
  const Case cases[] = {
      {"no default device", [](TestAudioInput& d) { d.present = false; }, "no_microphone", 0},
      {"configuration unreadable", [](TestAudioInput& d) { d.config.reset(); }, "no_input", 0},
      {"no channels", [](TestAudioInput& d) { d.config = InputConfig{48000, 0, SampleFormat::f32}; }, "no_input", 0},
      {"8000 Hz", [](TestAudioInput& d) { d.config = InputConfig{8000, 1, SampleFormat::s16}; }, "unsupported_microphone", 0},
      {"15999 Hz", [](TestAudioInput& d) { d.config = InputConfig{15999, 2, SampleFormat::f32}; }, "unsupported_microphone", 0},
      {"format without conversion", [](TestAudioInput& d) { d.config = InputConfig{48000, 2, SampleFormat::unsupported}; },
       "unsupported_microphone", 0},
      {"stream cannot be built", [](TestAudioInput& d) { d.build_fails = true; }, "microphone_unavailable", 0},
      {"stream cannot start", [](TestAudioInput& d) { d.start_fails = true; }, "microphone_denied", 1},
  };
  for (const auto& c : cases) {
    TestAudioInput device;
    c.arrange(device);
    SimulatedRun run;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(error_of(audio::record_microphone(device, stop, run.timing())), c.code) << c.name;
    EXPECT_EQ(device.built(), c.streams) << c.name;
    EXPECT_EQ(device.released(), c.streams) << c.name;
    EXPECT_EQ(run.sleeps, 0) << c.name;
  }
}

// One stream is released although the stop flag was set before the call, so the flag ends the
// recording only after a stream was built, and before the first pause.
TEST(RecordMicrophone, StopBeforeTheStreamStartedIsTooShort) {
  TestAudioInput device;
  auto stop = std::make_shared<std::atomic<bool>>(true);
  SimulatedRun run;
  EXPECT_EQ(error_of(audio::record_microphone(device, stop, run.timing())), "too_short");
  EXPECT_EQ(run.sleeps, 0);
  EXPECT_EQ(device.released(), 1);
}

TEST(RecordMicrophone, ShortestRecordingIs2400Samples) {
  struct Case {
    std::size_t samples;
    std::string code;  // empty: a recording
  };
  for (const auto& c : {Case{1600, "too_short"}, Case{2399, "too_short"}, Case{2400, ""}, Case{2401, ""}}) {
    TestAudioInput device;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    SimulatedRun run;
    // The block arrives in the first pause and the stop comes in the second, so the length of the
    // block alone decides the outcome.
    run.on_tick = [&](int tick) {
      if (tick == 1) {
        ASSERT_TRUE(device.feed_samples(counting(c.samples)));
      }
      if (tick == 2) stop->store(true);
    };
    auto result = audio::record_microphone(device, stop, run.timing());
    EXPECT_EQ(device.released(), 1);
    if (!c.code.empty()) {
      EXPECT_EQ(error_of(result), c.code) << c.samples;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<audio::Recording>(result)) << c.samples << " " << error_of(result);
    // Each sample is two bytes, and base64 writes four characters for every started group of three
    // bytes: 2400 samples give 4800 bytes and 6400 characters, 2401 give 4802 bytes and 6404.
    EXPECT_EQ(std::get<audio::Recording>(result).base64.size(), (c.samples * 2 + 2) / 3 * 4);
  }
}

TEST(RecordMicrophone, EncodesLittleEndianInPaddedStandardBase64) {
  struct Case {
    std::vector<std::int16_t> samples;
    std::string text;
  };
  const Case cases[] = {
      {{1, -2, 0x1234}, "AQD+/zQS"},  // 01 00 FE FF 34 12
      {{0x4142}, "QkE="},
      {{-32768, 32767, 0}, "AID/fwAA"},
      {{0x00fb, 0x00ff}, "+wD/AA=="},
  };
  // The low byte comes first: 0x4142 is written as 42 41, and these two bytes fill only three
  // characters, hence the one padding sign.
  for (const auto& c : cases) EXPECT_EQ(audio::encode_samples(c.samples), c.text);
  EXPECT_EQ(audio::encode_samples(std::vector<std::int16_t>(2400, 7)).size(), 6400u);
}

TEST(RecordMicrophone, EndsByItselfThirtySecondsAfterTheStreamStarted) {
  TestAudioInput device;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  SimulatedRun run;
  // Were the thirty seconds counted from before the start, 20 seconds would be left and the loop
  // would end after 572 pauses.
  device.on_start = [&] { run.now += 10s; };  // a slow start does not shorten the recording
  // 858 blocks of 560 are 480480 samples, 480 more than thirty seconds hold, so the exact size
  // expected below also shows that the surplus is cut off.
  run.on_tick = [&](int) { device.feed_samples(std::vector<std::int16_t>(560, 1000)); };  // 35 ms at 16 kHz
  auto result = audio::record_microphone(device, stop, run.timing());
  // Checks at 0, 35, ..., 29995 ms keep going; the one at 30030 ms ends the recording.
  EXPECT_EQ(run.sleeps, 858);
  ASSERT_TRUE(std::holds_alternative<audio::Recording>(result)) << error_of(result);
  EXPECT_EQ(std::get<audio::Recording>(result).base64.size(), 1280000u);  // 480000 samples, 960000 bytes
  EXPECT_EQ(device.released(), 1);
  EXPECT_FALSE(device.feed_samples(std::vector<std::int16_t>(16, 0)));  // released: no handler runs
}

TEST(RecordMicrophone, StreamErrorDiscardsTheRecording) {
  TestAudioInput device;
  device.config = InputConfig{48000, 2, SampleFormat::f32};
  auto stop = std::make_shared<std::atomic<bool>>(false);
  SimulatedRun run;
  run.on_tick = [&](int tick) {
    // 9600 values in two channels at 48000 Hz last 100 ms. Three blocks exceed the shortest
    // allowed recording, so the error code cannot be confused with too_short.
    device.feed_samples(std::vector<float>(9600, 0.25f));
    if (tick == 3) {
      ASSERT_TRUE(device.fail());
    }
  };
  EXPECT_EQ(error_of(audio::record_microphone(device, stop, run.timing())), "microphone_disconnected");
  // The error raised in the third pause is noticed at the next check, without a fourth pause.
  EXPECT_EQ(run.sleeps, 3);
  EXPECT_EQ(device.released(), 1);
  auto built = device.built_with();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->sample_rate, 48000u);
  EXPECT_EQ(built->channels, 2);
}

}  // namespace
}  // namespace mirabont::testing
