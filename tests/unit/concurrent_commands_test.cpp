// Task commands side by side: exchanges that hang on a silent host hold no thread that other
// commands need, arguments are refused within the dispatcher's call, and hundreds of network
// calls at once are each answered exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "backend_double.h"
#include "silent_server.h"
#include "test_audio_input.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::Json;

// Calls dispatched as the shell dispatches them, their answers counted as they come on
// whatever thread.
class Calls {
 public:
  std::size_t dispatch(const CommandContext& context, const std::string& name, const Json& args = Json::object()) {
    std::size_t index;
    {
      std::lock_guard guard(lock_);
      index = entries_.size();
      entries_.emplace_back();
    }
    platform::BridgeCall call;
    call.name = name;
    call.args = args;
    call.answer = std::make_shared<platform::Answer>([this, index](bool ok, const Json& value) {
      std::lock_guard guard(lock_);
      Entry& entry = entries_[index];
      ++entry.answers;
      entry.ok = ok;
      entry.value = value;
      changed_.notify_all();
    });
    EXPECT_TRUE(dispatch_command(context, call)) << name;
    return index;
  }
  bool answered(std::size_t index) {
    std::lock_guard guard(lock_);
    return entries_[index].answers > 0;
  }
  // The answer, once it came; a minute is only a guard against a hang.
  std::optional<Json> wait(std::size_t index) {
    std::unique_lock guard(lock_);
    if (!changed_.wait_for(guard, std::chrono::minutes(1), [&] { return entries_[index].answers > 0; }))
      return std::nullopt;
    return entries_[index].value;
  }
  bool wait_all() {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::minutes(3), [&] {
      return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.answers > 0; });
    });
  }
  // Every call answered exactly once, and how many answered each value.
  std::map<std::string, std::size_t> tally() {
    std::lock_guard guard(lock_);
    std::map<std::string, std::size_t> counts;
    for (const Entry& e : entries_) {
      EXPECT_EQ(e.answers, 1) << e.value;
      ++counts[e.value.dump()];
    }
    return counts;
  }

 private:
  struct Entry {
    int answers = 0;
    bool ok = false;
    Json value;
  };
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Entry> entries_;
};

const Json kBatch = {{"session", "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
                     {"events", Json::array({{{"seq", 1}, {"event", "opened"}}})}};

Json begin_args() { return {{"action", "begin"}, {"owner", "local"}, {"body", Json::object()}}; }

class BusyNetwork : public ::testing::Test {
 protected:
  SetupOptions options() {
    SetupOptions o;
    o.data_dir = (dir.path() / "data").string();
    o.audio_input = device;
    o.settings.backend_base_url = silent.base_url() + "/api/mirabont";
    o.settings.usage_url = silent.base_url() + "/api/mirabont/usage";
    o.settings.update_base_url = refused + "/desktop";
    // What hangs here outlasts the test by far; only the hang-up at its end ends it.
    o.http.default_deadline = std::chrono::minutes(10);
    o.timings.sign_in.deadline = std::chrono::minutes(10);
    return o;
  }
  // Whether the sign-in holds the slot, within a minute (a guard against a hang).
  bool sign_in_waits() {
    for (int i = 0; i < 6000; ++i) {
      {
        std::lock_guard guard(h.records().login.lock);
        if (h.records().login.flag) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Before the harness goes: its runtime waits for every task, and the hanging ones end only so.
  void TearDown() override { silent.hang_up(); }

  SilentServer silent;
  std::string refused = refused_base_url();
  std::shared_ptr<TestAudioInput> device = std::make_shared<TestAudioInput>();
  StandInBrowser browser{false};  // opens nothing: the sign-in waits for the user
  TempDir dir;
  Harness h{options()};
  Calls calls;
};

// More exchanges hang than the machine has cores (the old bound of the task pool), and a
// browser sign-in waits for the user. Every other command still answers, with what its own
// deadline or failure gives, while all of them still hang.
TEST_F(BusyNetwork, OtherCommandsAnswerWhileExchangesAndASignInHang) {
  h.records().mic.timing.limit = std::chrono::minutes(10);  // a lost stop would hang the test
  const std::size_t hanging = 2 * std::max(2u, std::thread::hardware_concurrency()) + 1;
  std::vector<std::size_t> requests;
  for (std::size_t i = 0; i < hanging; ++i) requests.push_back(calls.dispatch(h.context(), "request", begin_args()));
  auto sign_in = calls.dispatch(h.context(), "request", {{"action", "google"}, {"owner", "local"}, {"body", Json::object()}});
  ASSERT_TRUE(silent.wait_for_connections(hanging));
  ASSERT_TRUE(sign_in_waits()) << "the sign-in never started";

  // A refused argument is answered within the dispatcher's call, before any thread is sought.
  auto refused_args = calls.dispatch(h.context(), "install_update", {{"versionCode", -1}});
  EXPECT_TRUE(calls.answered(refused_args));
  EXPECT_EQ(calls.wait(refused_args), platform::invalid_argument_rejection("install_update", "versionCode"));

  const std::pair<const char*, Json> others[] = {
      {"check_update", Json::object()},
      {"install_update", {{"versionCode", 2000}}},
      {"report_usage", {{"batch", kBatch}}},  // to the silent host: its own 6 s deadline
  };
  const char* expected[] = {"update_offline", "update_offline", "usage_unavailable"};
  for (std::size_t i = 0; i < std::size(others); ++i) {
    auto call = calls.dispatch(h.context(), others[i].first, others[i].second);
    EXPECT_EQ(calls.wait(call), Json(expected[i])) << others[i].first;
  }

  // A stop sent right after its capture, before the recording started, still ends it.
  auto early = calls.dispatch(h.context(), "capture");
  calls.dispatch(h.context(), "stop_capture");
  EXPECT_EQ(calls.wait(early), Json("too_short"));

  auto recording = calls.dispatch(h.context(), "capture");
  ASSERT_TRUE(device->wait_until_started());
  ASSERT_TRUE(device->feed_samples(std::vector<std::int16_t>(2400, 100)));
  calls.dispatch(h.context(), "stop_capture");
  auto recorded = calls.wait(recording);
  ASSERT_TRUE(recorded && recorded->is_string()) << (recorded ? recorded->dump() : "no answer");
  EXPECT_EQ(recorded->get<std::string>().size(), 6400u);

  for (auto request : requests) EXPECT_FALSE(calls.answered(request)) << "a hanging exchange ended early";
  EXPECT_FALSE(calls.answered(sign_in));

  silent.hang_up();
  calls.dispatch(h.context(), "cancel_login");
  for (auto request : requests) EXPECT_EQ(calls.wait(request), Json("offline"));
  EXPECT_EQ(calls.wait(sign_in), Json("login_cancelled"));
  calls.tally();
}

// Hundreds of update checks, installs, usage reports and requests at once, half of them
// against a port that refuses and the requests against the silent host until it hangs up:
// no crash, and every call answered exactly once with its code.
TEST_F(BusyNetwork, HundredsOfNetworkCallsAtOnceAreEachAnsweredOnce) {
  constexpr std::size_t kEach = 150;
  for (std::size_t i = 0; i < kEach; ++i) {
    calls.dispatch(h.context(), "check_update");
    calls.dispatch(h.context(), "request", begin_args());
    calls.dispatch(h.context(), "install_update", {{"versionCode", 2000 + i}});
    calls.dispatch(h.context(), "request", begin_args());
  }
  ASSERT_TRUE(silent.wait_for_connections(2 * kEach));
  silent.hang_up();
  ASSERT_TRUE(calls.wait_all());
  auto counts = calls.tally();
  EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"\"offline\"", 2 * kEach}, {"\"update_offline\"", 2 * kEach}}));
}

}  // namespace
}  // namespace mirabont::testing
