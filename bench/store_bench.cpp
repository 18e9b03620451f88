// The calendar store's `save` and `load` on a real database file, set up as the program sets
// it up (open flags, busy timeout, the setup batch with WAL and synchronous=FULL), for
// workspaces of 100, 10,000 and 50,000 records. Beside them: a raw UPDATE and SELECT of the
// same bytes on the same kind of file, and the JSON work alone, to show where the time goes.
// Then `save` of the 10,000 records through the bridge path (the page's message text to the
// reply text), and a workspace holding 20 attachments of 8 MiB as base64 data, saved and
// loaded through the bridge path, each taking turns with the raw UPDATE and SELECT.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_path.h"
#include "main/setup.h"
#include "store/calendar_store.h"
#include "workspace_fixture.h"

namespace {

using mirabont::bench::Json;
constexpr const char* kOwner = "local";

// One workspace per size, made once: building 50,000 records takes a while. It is read back
// from its text, as the bridge hands it to `save`: a parsed tree lies compactly in memory,
// and copying or writing it is much faster than for the tree as it was built.
const Json& workspace(std::size_t records) {
  static std::map<std::size_t, Json> made;
  auto it = made.find(records);
  if (it == made.end())
    it = made.emplace(records, Json::parse(mirabont::bench::make_workspace(records).dump())).first;
  return it->second;
}

// A fresh folder with "calendar.sqlite" opened exactly like the program's store, holding
// the workspace as version 1.
class StoreFile {
 public:
  explicit StoreFile(const Json& data) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirabont-store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    std::string path = (dir_ / "calendar.sqlite").string();
    if (sqlite3_open_v2(path.c_str(), &db, mirabont::kOpenFlags, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(db, 4000) != SQLITE_OK ||
        sqlite3_exec(db, mirabont::kSetupBatch, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot set up the store");
    std::string text = mirabont::store::payload_text(data);
    auto tape = mirabont::read_json_tape(text);
    auto first = mirabont::store::write_calendar(db, kOwner, 0, {&tape, 0});
    if (!std::holds_alternative<std::int64_t>(first)) throw std::runtime_error("first save refused");
    version = std::get<std::int64_t>(first);
  }
  ~StoreFile() {
    sqlite3_close(db);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  sqlite3* db = nullptr;
  std::int64_t version = 0;

 private:
  std::filesystem::path dir_;
};

void set_counters(benchmark::State& state, std::size_t payload_bytes) {
  state.counters["payload_MB"] = static_cast<double>(payload_bytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload_bytes));
}

// The page's text of each workspace (members in the page's order, not the stored one).
const std::string& page_text(std::size_t records) {
  static std::map<std::size_t, std::string> made;
  auto it = made.find(records);
  if (it == made.end()) it = made.emplace(records, mirabont::bench::page_text(workspace(records))).first;
  return it->second;
}

// `save` as the command runs it on the page's text: the one read of the text, shape check,
// payload text, BEGIN IMMEDIATE, UPDATE, COMMIT.
void BM_StoreSave(benchmark::State& state) {
  const Json& data = workspace(static_cast<std::size_t>(state.range(0)));
  const std::string& text = page_text(static_cast<std::size_t>(state.range(0)));
  StoreFile file(data);
  for (auto _ : state) {
    auto tape = mirabont::read_json_tape(text);
    auto written = mirabont::store::write_calendar(file.db, kOwner, file.version, {&tape, 0});
    if (!std::holds_alternative<std::int64_t>(written)) return state.SkipWithError("save refused");
    file.version = std::get<std::int64_t>(written);
  }
  set_counters(state, mirabont::store::payload_text(data).size());
}

// `load`'s store part: SELECT, the check of the stored text and its copy into the answer.
void BM_StoreLoad(benchmark::State& state) {
  const Json& data = workspace(static_cast<std::size_t>(state.range(0)));
  StoreFile file(data);
  for (auto _ : state) {
    std::string text;
    auto read = mirabont::store::read_calendar(file.db, kOwner, text);
    if (!std::holds_alternative<std::int64_t>(read)) return state.SkipWithError("load refused");
    benchmark::DoNotOptimize(text);
  }
  set_counters(state, mirabont::store::payload_text(data).size());
}

// The floor under `save`: the same bytes written by one prepared UPDATE in autocommit.
void BM_RawUpdate(benchmark::State& state) {
  const Json& data = workspace(static_cast<std::size_t>(state.range(0)));
  StoreFile file(data);
  std::string payload = mirabont::store::payload_text(data);
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(file.db, "UPDATE calendars SET version=version+1,payload=? WHERE owner=?", -1, &update, nullptr);
  sqlite3_bind_text(update, 1, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
  sqlite3_bind_text(update, 2, kOwner, -1, SQLITE_STATIC);
  for (auto _ : state) {
    if (sqlite3_step(update) != SQLITE_DONE) return sqlite3_finalize(update), state.SkipWithError("update failed");
    sqlite3_reset(update);
  }
  sqlite3_finalize(update);
  set_counters(state, payload.size());
}

// The floor under `load`: the same bytes read by one prepared SELECT, copied out.
void BM_RawSelect(benchmark::State& state) {
  const Json& data = workspace(static_cast<std::size_t>(state.range(0)));
  StoreFile file(data);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(file.db, "SELECT version,payload FROM calendars WHERE owner=?", -1, &select, nullptr);
  sqlite3_bind_text(select, 1, kOwner, -1, SQLITE_STATIC);
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (sqlite3_step(select) != SQLITE_ROW) return sqlite3_finalize(select), state.SkipWithError("select failed");
    std::string copy(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                     static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
    bytes = copy.size();
    benchmark::DoNotOptimize(copy);
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  set_counters(state, bytes);
}

// The JSON halves alone: writing the payload text and reading it back (the parsed tree is
// freed outside the timing; BM_WorkspaceFree shows that part). `load` above pays for both.
void BM_PayloadText(benchmark::State& state) {
  const Json& data = workspace(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = mirabont::store::payload_text(data);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  set_counters(state, bytes);
}

void BM_PayloadParse(benchmark::State& state) {
  std::string text = mirabont::store::payload_text(workspace(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    auto parsed = std::make_unique<Json>(Json::parse(text));
    benchmark::DoNotOptimize(parsed);
    state.PauseTiming();
    parsed.reset();
    state.ResumeTiming();
  }
  set_counters(state, text.size());
}

// One deep copy of the workspace tree, without freeing it: the bridge's path makes several
// per `save` and `load`.
void BM_WorkspaceCopy(benchmark::State& state) {
  const Json& data = workspace(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto copy = std::make_unique<Json>(data);
    benchmark::DoNotOptimize(copy);
    // Freeing the copy is timed apart (the bridge frees its copies after answering).
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  set_counters(state, mirabont::store::payload_text(data).size());
}

// Freeing such a copy: nlohmann::json frees node by node, and it costs more than the copy.
void BM_WorkspaceFree(benchmark::State& state) {
  const Json& data = workspace(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<Json>(data);
    state.ResumeTiming();
    copy.reset();
  }
  set_counters(state, mirabont::store::payload_text(data).size());
}

// A fresh folder that is removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirabont-store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

constexpr std::size_t kAttachments = 20;
constexpr std::size_t kAttachmentBytes = 8u << 20;

// The program's store on a real file, set up by the program's own setup, holding a
// workspace; the bridge path and the raw statements work on the same file. The page's
// message carries the workspace in the page's member order; the raw statements write the
// stored text.
struct BridgeStore {
  explicit BridgeStore(const Json& data)
      : bridge(folder.path()),
        data_text(mirabont::store::payload_text(data)),
        page_data_text(mirabont::bench::page_text(data)) {
    if (bridge.call(save_message()) != R"({"ok":1})") throw std::runtime_error("first save refused");
    version = 1;
  }
  std::string save_message() const {
    return R"({"cmd":"save","args":{"owner":"local","version":)" + std::to_string(version) + R"(,"data":)" +
           page_data_text + "}}";
  }
  TempFolder folder;
  mirabont::bench::BridgePath bridge;
  std::string data_text;       // stored form
  std::string page_data_text;  // the page's form of the same workspace
  std::int64_t version = 0;
};

BridgeStore& attachment_store() {
  static BridgeStore store(mirabont::bench::make_workspace_with_attachments(100, kAttachments, kAttachmentBytes));
  return store;
}

BridgeStore& records_store() {
  static BridgeStore store(workspace(10'000));
  return store;
}

double ms_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The row's own time is the project's; the anchor's median and the ratio are counters.
void report_turns(benchmark::State& state, const std::vector<double>& project, const std::vector<double>& raw,
                  std::size_t bytes) {
  state.counters["raw_ms"] = median(raw);
  state.counters["ratio"] = median(raw) > 0 ? median(project) / median(raw) : 0;
  state.counters["payload_MB"] = static_cast<double>(bytes) / 1e6;
}

// `save` through the bridge path, taking turns with the raw UPDATE of the stored text.
void save_turns(benchmark::State& state, BridgeStore& store) {
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(store.bridge.db(), "UPDATE calendars SET version=version+1,payload=? WHERE owner=?", -1, &update,
                     nullptr);
  sqlite3_bind_text(update, 1, store.data_text.data(), static_cast<int>(store.data_text.size()), SQLITE_STATIC);
  sqlite3_bind_text(update, 2, kOwner, -1, SQLITE_STATIC);
  std::vector<double> project, raw;
  for (auto _ : state) {
    std::string message = store.save_message();  // the page's text, made outside the timing
    auto t0 = std::chrono::steady_clock::now();
    std::string reply = store.bridge.call(message);
    auto t1 = std::chrono::steady_clock::now();
    if (reply != R"({"ok":)" + std::to_string(store.version + 1) + "}") {
      sqlite3_finalize(update);
      return state.SkipWithError("save refused");
    }
    message.clear();
    message.shrink_to_fit();
    auto t2 = std::chrono::steady_clock::now();
    int step = sqlite3_step(update);
    auto t3 = std::chrono::steady_clock::now();
    sqlite3_reset(update);
    if (step != SQLITE_DONE) {
      sqlite3_finalize(update);
      return state.SkipWithError("update failed");
    }
    store.version += 2;
    state.SetIterationTime(ms_between(t0, t1) / 1000);
    project.push_back(ms_between(t0, t1));
    raw.push_back(ms_between(t2, t3));
  }
  sqlite3_finalize(update);
  report_turns(state, project, raw, store.data_text.size());
}

void BM_AttachmentsSave(benchmark::State& state) { save_turns(state, attachment_store()); }
void BM_RecordsSave(benchmark::State& state) { save_turns(state, records_store()); }

void BM_AttachmentsLoad(benchmark::State& state) {
  auto& store = attachment_store();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(store.bridge.db(), "SELECT version,payload FROM calendars WHERE owner=?", -1, &select, nullptr);
  sqlite3_bind_text(select, 1, kOwner, -1, SQLITE_STATIC);
  std::vector<double> project, raw;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::string reply = store.bridge.call(R"({"cmd":"load","args":{}})");
    auto t1 = std::chrono::steady_clock::now();
    if (reply.size() < store.data_text.size() || !reply.starts_with(R"({"ok":{"data":{)")) {
      sqlite3_finalize(select);
      return state.SkipWithError("load refused");
    }
    reply.clear();
    reply.shrink_to_fit();
    auto t2 = std::chrono::steady_clock::now();
    if (sqlite3_step(select) != SQLITE_ROW) {
      sqlite3_finalize(select);
      return state.SkipWithError("select failed");
    }
    std::string copy(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                     static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
    sqlite3_reset(select);
    auto t3 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(copy);
    state.SetIterationTime(ms_between(t0, t1) / 1000);
    project.push_back(ms_between(t0, t1));
    raw.push_back(ms_between(t2, t3));
  }
  sqlite3_finalize(select);
  report_turns(state, project, raw, store.data_text.size());
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_StoreSave)->Apply(sizes);
BENCHMARK(BM_RawUpdate)->Apply(sizes);
BENCHMARK(BM_StoreLoad)->Apply(sizes);
BENCHMARK(BM_RawSelect)->Apply(sizes);
BENCHMARK(BM_PayloadText)->Apply(sizes);
BENCHMARK(BM_PayloadParse)->Apply(sizes);
BENCHMARK(BM_WorkspaceCopy)->Apply(sizes);
BENCHMARK(BM_WorkspaceFree)->Apply(sizes);
BENCHMARK(BM_RecordsSave)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachmentsSave)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachmentsLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
