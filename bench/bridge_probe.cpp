// Bridge round trips through the real web-view transport: the program's shell, setup and
// dispatcher on a data directory of its own, and once the page's first `load` is answered, a
// measuring script evaluated in the page that posts to the same script message handler the
// page's `invoke` uses, the same way (JSON text out, JSON text back). It times N small calls
// and a series of `save`s of a 5 MB workspace, prints the figures and ends. During the big
// calls a 1 ms timer on the main loop shows how long each call keeps the main thread busy.
//
// The page's clock ticks in whole milliseconds, too coarse for one small call. Calls made one
// after another are therefore timed from the native side: the gap between the arrivals of two
// consecutive calls is one full round trip (native work, the reply, the page reading it, the
// next call's text and post). The page's own mean over the whole series checks that figure.
//
// bridge_probe DATA_DIR [SMALL_CALLS] [SAVES]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "config/context.h"
#include "main/run_app.h"
#include "main/setup.h"
#include "forwarding_answer.h"
#include "probe_support.h"
#include "run_in_page.h"
#include "store/calendar_store.h"
#include "workspace_fixture.h"

using namespace mirabont;

namespace {

// Mirrors the page's `invoke`: stringify the envelope, post it, parse the answer text.
constexpr const char* kMeasure = R"JS(
const handler = window.webkit.messageHandlers.mirabont;
const call = async (cmd, args) => {
  const answer = JSON.parse(String(await handler.postMessage(JSON.stringify({ cmd, args }))));
  if ('err' in answer) throw answer.err;
  return answer.ok ?? null;
};
const timeCalls = async (count, body) => {
  const times = [];
  for (let i = 0; i < count; i++) {
    const start = performance.now();
    await body();
    times.push(performance.now() - start);
  }
  return times;
};
// The clock's step: the smallest of several nonzero differences (one may include a pause).
let tick = Infinity;
for (let i = 0; i < 20; i++) {
  const a = performance.now();
  let b = a;
  while (b === a) b = performance.now();
  tick = Math.min(tick, b - a);
}
const total = async (count, body) => {
  const start = performance.now();
  for (let i = 0; i < count; i++) await body();
  return (performance.now() - start) / count;
};
await total(200, () => call('bench_warm_up', {}).catch(() => null));
const smallMean = await total(smallCalls, () => call('load', {}));
const unknownMean = await total(smallCalls, () => call('bench_no_such_command', {}).catch(() => null));
const data = JSON.parse(workspace);
const stringify = await timeCalls(saveCount, async () => JSON.stringify({ cmd: 'save', args: { owner: 'local', version: 1, data } }));
let version = (await call('load', {})).version;
const saves = await timeCalls(saveCount, async () => {
  version = await call('save', { owner: 'local', version, data });
});
const loads = await timeCalls(saveCount, () => call('load', {}));
return JSON.stringify({ tick, smallMean, unknownMean, stringify, saves, loads, version });
)JS";


struct Probe {
  platform::AppHandle* app = nullptr;
  std::string workspace_text;
  int small_calls = 2000;
  int saves = 20;
  std::vector<double> native_save_ms;  // from dispatch to answer, inside the program
  // Arrival times of the calls, grouped into runs of consecutive calls of one name.
  std::vector<std::pair<std::string, std::vector<std::int64_t>>> arrivals;
  bool measuring = false;
  // Main-loop stalls: a 1 ms timer's late firings, by the name of the call that came last.
  std::int64_t last_tick = 0;
  std::map<std::string, std::vector<double>> stalls_ms;
  int exit_code = 1;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(index, v.size() - 1)];
}

std::vector<double> numbers(const platform::Json& list) {
  std::vector<double> v;
  for (const auto& x : list) v.push_back(x.get<double>());
  return v;
}

void print_line(const char* label, const std::vector<double>& v) {
  std::printf("  %-34s median %8.3f ms  p99 %8.3f ms  min %8.3f  max %8.3f  (n=%zu)\n", label, percentile(v, 0.5),
              percentile(v, 0.99), percentile(v, 0), percentile(v, 1), v.size());
}

// Round trips of the first run of consecutive calls named `name`, from their arrivals.
std::vector<double> gaps(const Probe& probe, const std::string& name) {
  std::vector<double> v;
  for (const auto& [run_name, times] : probe.arrivals) {
    if (run_name != name) continue;
    for (std::size_t i = 1; i < times.size(); ++i) v.push_back(static_cast<double>(times[i] - times[i - 1]) / 1e6);
    break;
  }
  return v;
}

void measured(Probe* probe, const std::string& text) {
  auto figures = platform::Json::parse(text, nullptr, false);
  if (!figures.is_object()) {
    probe->app->request_exit(1);
    return;
  }
  std::printf("bridge (script message handler with reply, page to native and back):\n");
  std::printf("  page clock tick: %.3f ms\n", figures["tick"].get<double>());
  print_line("small command (`load`, empty store)", gaps(*probe, "load"));
  std::printf("    page-side mean over the series: %.3f ms\n", figures["smallMean"].get<double>());
  print_line("unknown command (shell rejection)", gaps(*probe, "bench_no_such_command"));
  std::printf("    page-side mean over the series: %.3f ms\n", figures["unknownMean"].get<double>());
  std::printf("  workspace: %.2f MB of stored text\n", static_cast<double>(probe->workspace_text.size()) / 1e6);
  print_line("`save` of the workspace", numbers(figures["saves"]));
  print_line("  of which page JSON.stringify", numbers(figures["stringify"]));
  print_line("  of which native (dispatch to answer)", probe->native_save_ms);
  print_line("  main loop blocked per `save`", probe->stalls_ms["save"]);
  print_line("`load` of the workspace", numbers(figures["loads"]));
  // The first `load` of that series follows the last `save`; its stall may still be the save's.
  print_line("  main loop blocked per `load`", probe->stalls_ms["load"]);
  std::fflush(stdout);
  probe->exit_code = 0;
  probe->app->request_exit(0);
}

gboolean tick(gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  std::int64_t now = bench::monotonic_ns();
  double gap = static_cast<double>(now - probe->last_tick) / 1e6;
  // Anything well past the 1 ms period is time the main thread spent elsewhere.
  if (probe->last_tick && gap > 5 && !probe->arrivals.empty())
    probe->stalls_ms[probe->arrivals.back().first].push_back(gap);
  probe->last_tick = now;
  return G_SOURCE_CONTINUE;
}

gboolean start_measuring(gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe->measuring = true;
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "workspace", "s", probe->workspace_text.c_str());
  g_variant_dict_insert(&args, "smallCalls", "i", probe->small_calls);
  g_variant_dict_insert(&args, "saveCount", "i", probe->saves);
  harness::run_in_page("bridge_probe", kMeasure, g_variant_dict_end(&args), [probe](std::optional<std::string> text) {
    if (text) measured(probe, *text);
    else probe->app->request_exit(1);
  });
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bridge_probe DATA_DIR [SMALL_CALLS] [SAVES]\n");
    return 2;
  }
  Probe probe;
  if (argc > 2) probe.small_calls = std::atoi(argv[2]);
  if (argc > 3) probe.saves = std::atoi(argv[3]);
  probe.workspace_text = store::payload_text(bench::make_workspace_of_bytes(5'000'000));

  bool first_load = true;
  StartHooks hooks;
  hooks.adjust_setup = [&](SetupOptions& options) { options.data_dir = argv[1]; };
  hooks.after_setup = [&](platform::AppHandle& app) { probe.app = &app; };
  hooks.on_call = [&](platform::BridgeCall& call, const std::function<bool(platform::BridgeCall&)>& dispatch) {
    if (probe.measuring) {
      // The stall timer starts after the small calls, so that it cannot disturb them.
      if (call.name == "load" && !probe.arrivals.empty() && probe.arrivals.back().first == "bench_no_such_command")
        g_timeout_add(1, tick, &probe);
      if (probe.arrivals.empty() || probe.arrivals.back().first != call.name) probe.arrivals.push_back({call.name, {}});
      probe.arrivals.back().second.push_back(bench::monotonic_ns());
    }
    if (call.name == "load" && first_load) {
      first_load = false;
      // Measure once the page has booted and painted.
      g_timeout_add(500, start_measuring, &probe);
    }
    if (call.name == "save") {
      std::int64_t start = bench::monotonic_ns();
      call.answer = bench::forwarding(call.answer, [start, &probe] {
        probe.native_save_ms.push_back(static_cast<double>(bench::monotonic_ns() - start) / 1e6);
      });
    }
    return dispatch(call);
  };
  // The probe asks for its exit with the code it keeps in `exit_code`.
  return start_program(false, hooks);
}
