// `capture` and `stop_capture` through the real dispatcher, with a test microphone that the
// test feeds while the recording task runs on its own thread.
#include <gtest/gtest.h>

#include <future>

#include "test_audio_input.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;

struct Answered {
  bool ok;
  Json value;
};

class CaptureCommands : public ::testing::Test {
 protected:
  SetupOptions options() {
    SetupOptions o;
    o.data_dir = (dir.path() / "data").string();
    o.audio_input = device;
    return o;
  }

  // Dispatches a call and hands back its answer whenever it arrives, on whatever thread.
  std::future<Answered> call(const std::string& name) {
    auto promise = std::make_shared<std::promise<Answered>>();
    auto answer = promise->get_future();
    platform::BridgeCall bridge_call;
    bridge_call.name = name;
    bridge_call.args = Json::object();
    bridge_call.answer = std::make_shared<platform::Answer>(
        [promise](bool ok, const Json& value) { promise->set_value({ok, value}); });
    EXPECT_TRUE(dispatch_command(context, bridge_call)) << name;
    return answer;
  }

  static Answered wait(std::future<Answered>& answer) {
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer";
      return {false, "(no answer)"};
    }
    return answer.get();
  }

  bool slot_empty() {
    std::lock_guard guard(h.records().mic.lock);
    return !h.records().mic.flag;
  }

  std::shared_ptr<TestAudioInput> device = std::make_shared<TestAudioInput>();
  TempDir dir;
  Harness h{options()};
  platform::TaskRuntime tasks;  // declared last: its tasks end before the records go
  CommandContext context{h.records(), h.app, tasks};
};

TEST_F(CaptureCommands, SecondCaptureIsBusyAndLeavesTheRunningOneAlone) {
  auto first = call("capture");
  ASSERT_TRUE(device->wait_until_started());
  auto second = call("capture");
  auto refused = wait(second);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "busy");

  ASSERT_TRUE(device->feed_samples(std::vector<std::int16_t>(2400, 100)));
  auto stop = call("stop_capture");
  auto stopped = wait(stop);
  EXPECT_TRUE(stopped.ok);
  EXPECT_EQ(stopped.value, nullptr);

  auto recorded = wait(first);
  ASSERT_TRUE(recorded.ok) << recorded.value;
  ASSERT_TRUE(recorded.value.is_string());
  EXPECT_EQ(recorded.value.get<std::string>().size(), 6400u);
  EXPECT_EQ(recorded.value.get<std::string>().substr(0, 4), "YwBj");  // 99, 99 little-endian
  EXPECT_EQ(device->built(), 1);
  EXPECT_TRUE(slot_empty());
}

TEST_F(CaptureCommands, StopWithoutRecordingChangesNothing) {
  auto stop = call("stop_capture");
  EXPECT_EQ(wait(stop).value, nullptr);
  EXPECT_TRUE(slot_empty());

  // The next recording starts normally and is not ended by the earlier stop.
  auto recording = call("capture");
  ASSERT_TRUE(device->wait_until_started());
  ASSERT_TRUE(device->feed_samples(std::vector<std::int16_t>(3000, 0)));
  EXPECT_FALSE(slot_empty());
  auto stop_now = call("stop_capture");
  wait(stop_now);
  auto recorded = wait(recording);
  EXPECT_TRUE(recorded.ok) << recorded.value;
  EXPECT_EQ(recorded.value.get<std::string>().size(), 8000u);
}

// A stop that comes right after its capture, before the recording has started, ends it at
// its first check; with the limit far beyond the test's wait, a lost stop would hang.
TEST_F(CaptureCommands, StopSentBeforeTheRecordingStartedEndsIt) {
  h.records().mic.timing.limit = std::chrono::minutes(10);
  for (int round = 0; round < 20; ++round) {
    auto recording = call("capture");
    auto stop = call("stop_capture");
    EXPECT_EQ(wait(stop).value, nullptr);
    auto recorded = wait(recording);
    ASSERT_FALSE(recorded.ok);
    EXPECT_EQ(recorded.value, "too_short");
    EXPECT_TRUE(slot_empty());
  }
}

TEST_F(CaptureCommands, FailuresAnswerTheirCodeAndEmptyTheSlot) {
  struct Case {
    std::function<void(TestAudioInput&)> arrange;
    std::string code;
  };
  const Case cases[] = {
      {[](TestAudioInput& d) { d.present = false; }, "no_microphone"},
      {[](TestAudioInput& d) { d.start_fails = true; }, "microphone_denied"},
      {[](TestAudioInput& d) { d.lookup_throws = true; }, "recording_failed"},
  };
  for (const auto& c : cases) {
    device->present = true;
    device->start_fails = device->lookup_throws = false;
    c.arrange(*device);
    auto answer = call("capture");
    auto answered = wait(answer);
    EXPECT_FALSE(answered.ok);
    EXPECT_EQ(answered.value, c.code);
    EXPECT_TRUE(slot_empty()) << c.code;
  }
}

TEST_F(CaptureCommands, StreamErrorDuringCapture) {
  auto recording = call("capture");
  ASSERT_TRUE(device->wait_until_started());
  ASSERT_TRUE(device->feed_samples(std::vector<std::int16_t>(4000, 0)));
  ASSERT_TRUE(device->fail());
  auto answered = wait(recording);
  EXPECT_EQ(answered.value, "microphone_disconnected");
  EXPECT_TRUE(slot_empty());
  EXPECT_EQ(device->released(), 1);
}

}  // namespace
}  // namespace mirabont::testing
