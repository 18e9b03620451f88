// The calendar views and the task list in the real window: the program's own start-up on a data
// directory of its own whose store holds the page benches' workspace of 10,000 events and tasks
// (a tenth of them repeating) around today. Once the page's first `load` is answered, a script
// evaluated in the page shows the week, then the month, and times a click on "Next" to the
// painted frame (two animation frames: the first runs the new render's style, layout and paint,
// the second comes once that frame was handed on) against the same wait with nothing clicked,
// taking turns. A few more clicks split the click into its parts (script, the wait for the next
// frame, its rendering step, the wait for the frame after), beside an empty frame's.
//
// The clicks go on from today, as in the page's own views bench, so that every shown day is new
// to the page (a day it read before comes from what it kept); past the stored half year ahead,
// the days hold the repetitions of the daily and weekly items.
//
// For trying a change by hand, VIEWS_PROBE_BEFORE may name a script file that runs in the page
// first (in the same function, so it may also wait, or return its own figures instead).
//
// Then the task list: a toggle (completing the first open task) and a drag crossing its rows,
// each beside an empty frame, taking turns (TASK_ROUNDS samples of each).
//
// views_probe DATA_DIR [ROUNDS] [RECORDS] [TASK_ROUNDS]
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <variant>

#include "main/run_app.h"
#include "main/setup.h"
#include "platform/folders.h"
#include "probe_support.h"
#include "run_in_page.h"
#include "store/calendar_store.h"
#include "workspace_fixture.h"

using namespace mirabont;

namespace {

constexpr const char* kMeasure = R"JS(
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const afterTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const until = async (test, what) => {
  for (let i = 0; i < 600 && !test(); i++) await new Promise((resolve) => setTimeout(resolve, 100));
  if (!test()) throw new Error(`the page showed no ${what}`);
};
// By place, so that the page's language does not matter: previous, next, today; day, week, month.
const steps = () => document.querySelectorAll('.board .board-steps button');
const modes = () => document.querySelectorAll('.board .segments button');
const firstShown = () =>
  document.querySelector('.board .week-head .day-head, .board .month-board .daynum')?.getAttribute('aria-label');
await until(() => steps().length === 3 && modes().length >= 3, 'calendar board');

const figures = (samples) => {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9) };
};
const ms = (value) => (value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value.toFixed(2));
const cell = ({ median, p90 }) => `${ms(median)} (${ms(p90)})`.padEnd(20);

const sample = async (step) => {
  const before = firstShown();
  const start = performance.now();
  if (step) steps()[1].click();
  await frame();
  await afterTask();
  const update = performance.now() - start;
  await frame();
  const painted = performance.now() - start;
  if (step && firstShown() === before) throw new Error('"Next" did not change the shown days');
  return { update, painted };
};
// The click's parts: its script (the render is the microtask the click queued), the wait for
// the next frame's animation callbacks, that frame's rendering step (style, layout and paint,
// which run after the callbacks and before the next task), and the wait for the frame after;
// an empty frame's parts beside them.
const parts = async (step) => {
  const start = performance.now();
  if (step) steps()[1].click();
  await null;
  const script = performance.now() - start;
  const callbacks = await new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  await afterTask();
  const rendered = performance.now();
  await frame();
  return { script, wait: callbacks - start - script, rendering: rendered - callbacks, after: performance.now() - rendered };
};

const lines = [];
for (const [mode, place] of [['week', 1], ['month', 2]]) {
  steps()[2].click();
  await frame();
  modes()[place].click();
  await until(() => document.querySelector(mode === 'week' ? '.board .week' : '.board .month-board'), `${mode} view`);
  const warmup = 3;
  await frame();
  for (let i = 0; i < warmup; i++) {
    await sample(true);
    await sample(false);
  }
  const clicks = [];
  const empty = [];
  for (let i = 0; i < rounds; i++) {
    if (i % 2 === 0) {
      clicks.push(await sample(true));
      empty.push(await sample(false));
    } else {
      empty.push(await sample(false));
      clicks.push(await sample(true));
    }
  }
  const clickParts = [];
  const emptyParts = [];
  for (let i = 0; i < partRounds; i++) {
    clickParts.push(await parts(true));
    emptyParts.push(await parts(false));
  }
  for (const [what, key] of [['painted frame', 'painted'], ['rendered (style, layout, paint done)', 'update']]) {
    const project = figures(clicks.map((s) => s[key]));
    const anchor = figures(empty.map((s) => s[key]));
    lines.push(
      `${`${mode} view, "Next" to ${what}`.padEnd(58)}  ${cell(project)}  ${cell(anchor)}  ` +
        `${ms(project.median - anchor.median).padStart(6)}  ${(project.median / anchor.median).toFixed(2)}x`,
    );
  }
  const part = (list, key) => ms(figures(list.map((s) => s[key])).median);
  const split = (list) => ['script', 'wait', 'rendering', 'after'].map((key) => `${key} ${part(list, key)}`).join(', ');
  lines.push(`  ${mode}, medians of ${partRounds} (ms): click ${split(clickParts)}; empty ${split(emptyParts)}`);
}

// The task list: completing the first open task, and a drag crossing from row to row, each
// beside an empty frame, taking turns. The change is waited for in the DOM, then timed to the
// frames as above; a toggle's last figure runs on until the toggles are enabled again (the
// native save answered and the busy state over).
document.querySelectorAll('nav button')[1].click();
const openRows = () => document.querySelectorAll('.task-section.open .task-row');
await until(() => openRows().length > 3, 'task list');
const changed = (test) =>
  new Promise((resolve) => {
    if (test()) return resolve();
    const observer = new MutationObserver(() => {
      if (!test()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
  });
const idleAgain = () => changed(() => !document.querySelector('.task-row .toggle:disabled'));
const timedFrames = async (start) => {
  await frame();
  await afterTask();
  const update = performance.now() - start;
  await frame();
  return { update, painted: performance.now() - start };
};
// The save message of a toggle, timed where the page hands it to the shell: when it was
// posted, when postMessage returned (WebKit has taken the text) and when the answer came.
const bridgeHandler = window.webkit.messageHandlers.mirabont;
const shellPost = bridgeHandler.postMessage.bind(bridgeHandler);
let saveTimes = null;
bridgeHandler.postMessage = (text) => {
  if (!saveTimes || !text.startsWith('{"cmd":"save"')) return shellPost(text);
  const times = saveTimes;
  times.posted = performance.now();
  const answer = shellPost(text);
  times.taken = performance.now();
  answer.then(() => (times.answered = performance.now()));
  return answer;
};
const toggleParts = [];
const toggle = async (step) => {
  const row = openRows()[0];
  const title = row.querySelector('.row-main').textContent;
  const start = performance.now();
  const save = (saveTimes = step ? {} : null);
  if (step) {
    row.querySelector('.toggle').click();
    await changed(() => !row.isConnected || !row.closest('.task-section.open') || row.querySelector('.row-main')?.textContent !== title);
  }
  const times = await timedFrames(start);
  if (step) await idleAgain();
  const settled = performance.now() - start;
  saveTimes = null;
  if (save?.answered)
    toggleParts.push({
      before: save.posted - start,
      posting: save.taken - save.posted,
      answer: save.answered - save.taken,
      after: times.painted - (save.answered - start),
    });
  await frame();
  await frame();
  return { ...times, settled };
};
// One data transfer for the whole drag; where the engine's DragEvent takes none, a mouse event
// that carries it.
const dataTransfer = new DataTransfer();
const send = (element, type, y) => {
  const init = { bubbles: true, cancelable: true, clientX: element.getBoundingClientRect().x + 40, clientY: y };
  let event = new DragEvent(type, { ...init, dataTransfer });
  if (event.dataTransfer !== dataTransfer) {
    event = new MouseEvent(type, init);
    Object.defineProperty(event, 'dataTransfer', { value: dataTransfer });
  }
  return element.dispatchEvent(event);
};
let crossing = 0;
const over = async (step) => {
  const target = openRows()[2 + (crossing % 2)];
  const start = performance.now();
  if (step) {
    crossing += 1;
    const box = target.getBoundingClientRect();
    send(target, 'dragover', box.top + box.height * 0.75);
    await changed(() => target.classList.contains('drop-after'));
  }
  const times = await timedFrames(start);
  return { ...times, settled: times.painted };
};
const turns = async (run) => {
  for (let i = 0; i < 2; i++) {
    await run(true);
    await run(false);
  }
  const project = [];
  const anchor = [];
  for (let i = 0; i < taskRounds; i++) {
    if (i % 2 === 0) {
      project.push(await run(true));
      anchor.push(await run(false));
    } else {
      anchor.push(await run(false));
      project.push(await run(true));
    }
  }
  return { project, anchor };
};
const taskRows = (what, { project, anchor }, keys) => {
  for (const [label, key] of keys) {
    const mine = figures(project.map((s) => s[key]));
    const theirs = figures(anchor.map((s) => s[key]));
    lines.push(
      `${`task list, ${what} to ${label}`.padEnd(58)}  ${cell(mine)}  ${cell(theirs)}  ` +
        `${ms(mine.median - theirs.median).padStart(6)}  ${(mine.median / theirs.median).toFixed(2)}x`,
    );
  }
};
const frameKeys = [['painted frame', 'painted'], ['rendered', 'update']];
taskRows('complete a task,', await turns(toggle), [...frameKeys, ['toggles enabled again', 'settled']]);
{
  const part = (key) => ms(figures(toggleParts.map((s) => s[key])).median);
  lines.push(
    `  complete a task, medians of ${toggleParts.length} (ms): click to the save message ${part('before')}, ` +
      `postMessage ${part('posting')}, its answer ${part('answer')}, answer to painted frame ${part('after')}`,
  );
}
const dragged = openRows()[0];
send(dragged, 'dragstart', dragged.getBoundingClientRect().top + 5);
await changed(() => document.querySelector('.dragging'));
await frame();
await frame();
taskRows('drag over another task,', await turns(over), frameKeys);
send(dragged.isConnected ? dragged : openRows()[0], 'dragend', 0);
return lines.join('\n');
)JS";

struct Probe {
  int rounds;
  int task_rounds;
  std::size_t records;
  platform::AppHandle* app = nullptr;
  int exit_code = 1;
};

gboolean start_measuring(gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "rounds", "i", probe->rounds);
  g_variant_dict_insert(&args, "partRounds", "i", 12);
  g_variant_dict_insert(&args, "taskRounds", "i", probe->task_rounds);
  std::string script = kMeasure;
  if (const char* before = std::getenv("VIEWS_PROBE_BEFORE")) {
    std::ifstream file(before);
    script = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()) + "\n" + script;
  }
  harness::run_in_page("views_probe", script, g_variant_dict_end(&args), [probe](std::optional<std::string> text) {
    if (text) {
      std::printf("== views in the real window (WebKitGTK): %zu events and tasks ==\n", probe->records);
      std::printf("%-58s  %-20s  %-20s  %6s  %s\n", "row", "project ms (p90)", "anchor ms (p90)", "diff", "ratio");
      std::printf("%s\n(anchor: an empty frame in the same page, waited for the same way, taking turns)\n", text->c_str());
      std::fflush(stdout);
      probe->exit_code = 0;
    }
    probe->app->request_exit(probe->exit_code);
  });
  return G_SOURCE_REMOVE;
}

// The store as the program opens it, holding the workspace under the local owner.
bool seed_store(const std::string& dir, std::size_t records) {
  constexpr std::int64_t kDay = 86'400'000;
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // Today's 08:00 UTC, 182 days back: the year around today.
  std::int64_t start = now.count() / kDay * kDay + 8 * 3'600'000 - 182 * kDay;
  std::string reason;
  if (!platform::create_dir_all(dir, reason)) return false;
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2((dir + "/calendar.sqlite").c_str(), &db, kOpenFlags, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, kSetupBatch, nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_exec(db, "DELETE FROM calendars", nullptr, nullptr, nullptr);
    // The store takes the text as the bridge hands it over, read once into its tape.
    std::string text = store::payload_text(bench::make_view_workspace(records, start));
    JsonTape tape = read_json_tape(text);
    ok = tape.ok() && std::holds_alternative<std::int64_t>(store::write_calendar(db, "local", 0, {&tape, 0}));
  }
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: views_probe DATA_DIR [ROUNDS] [RECORDS] [TASK_ROUNDS]\n");
    return 2;
  }
  auto number = [&](int at, long otherwise) { return argc > at ? std::atol(argv[at]) : otherwise; };
  Probe probe{.rounds = static_cast<int>(number(2, 40)),
              .task_rounds = static_cast<int>(number(4, 11)),
              .records = static_cast<std::size_t>(number(3, 10'000))};
  if (!seed_store(argv[1], probe.records)) {
    std::fprintf(stderr, "views_probe: could not write the store in %s\n", argv[1]);
    return 1;
  }
  StartHooks hooks;
  hooks.adjust_setup = [&](SetupOptions& options) { options.data_dir = argv[1]; };
  hooks.after_setup = [&](platform::AppHandle& app) { probe.app = &app; };
  hooks.on_call = harness::after_first_load(1000, start_measuring, &probe);
  // The probe asks for its exit with the code it keeps in `exit_code`.
  return start_program(false, hooks);
}
