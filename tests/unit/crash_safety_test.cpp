// A bridge console saving in a loop is killed with SIGKILL at random moments; every time the
// database must pass its integrity check and hold the last version the console reported as
// accepted, or the one after it (the save in flight), with that save's own payload. The kill
// of a round is armed once that round has a save accepted, so every round tests an
// acknowledged save however slowly the machine runs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace mirabont::testing {
namespace {

using Json = nlohmann::json;

struct Child {
  pid_t pid = -1;
  FILE* to = nullptr;
  FILE* from = nullptr;
};

Child start_console(const std::string& data_dir) {
  int in[2], out[2];
  if (pipe(in) || pipe(out)) throw std::runtime_error("pipe");
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    for (int fd : {in[0], in[1], out[0], out[1], devnull}) close(fd);
    execl(BRIDGE_CONSOLE_PATH, BRIDGE_CONSOLE_PATH, "--data-dir", data_dir.c_str(), nullptr);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  c.to = fdopen(in[1], "w");
  c.from = fdopen(out[0], "r");
  return c;
}

// Each payload names its own version, so a row can be matched to the save that wrote it.
Json payload_for(std::int64_t version) {
  Json notes = Json::array();
  for (int i = 0; i < 200; ++i) notes.push_back({{"id", i}, {"title", "note " + std::to_string(version)}});
  return {{"plans", {{"v", version}}}, {"notes", notes}, {"cursor", version}};
}

std::pair<std::int64_t, std::int64_t> stored_row(const std::string& file, std::string& integrity) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
  integrity = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "no answer";
  sqlite3_finalize(s);
  std::pair<std::int64_t, std::int64_t> row{0, -1};
  sqlite3_prepare_v2(db, "SELECT version,payload FROM calendars WHERE owner='local'", -1, &s, nullptr);
  if (sqlite3_step(s) == SQLITE_ROW) {
    row.first = sqlite3_column_int64(s, 0);
    auto payload = Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), nullptr, false);
    row.second = payload.is_object() ? payload.value("cursor", std::int64_t{-2}) : -2;
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return row;
}

TEST(CrashSafety, KilledMidSaveKeepsTheLastAcceptedVersionOrTheNext) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  const std::string file = data + "/calendar.sqlite";
  std::mt19937 random(20261231);
  std::int64_t accepted = 0;  // the last version the console printed as accepted
  constexpr int kKills = 50;
  signal(SIGPIPE, SIG_IGN);  // writing to a killed console must fail, not end the test

  for (int round = 0; round < kKills; ++round) {
    Child c = start_console(data);
    char line[65536];
    // The saves start once the console answers; the kill is armed by the first accepted one.
    std::fputs("{\"id\":\"ready\",\"cmd\":\"load\",\"args\":{}}\n", c.to);
    std::fflush(c.to);
    ASSERT_TRUE(std::fgets(line, sizeof line, c.from)) << "the console did not start";
    std::uniform_int_distribution<int> delay_ms(0, 120);
    std::promise<void> first_accepted;
    std::thread killer([pid = c.pid, ms = delay_ms(random), armed = first_accepted.get_future()] {
      armed.wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      kill(pid, SIGKILL);
    });
    const std::int64_t round_base = accepted;
    std::int64_t version = accepted;
    std::string refused;  // an answer other than a version, kept for after the killer is released
    for (int id = 0;; ++id) {
      Json call = {{"id", id}, {"cmd", "save"}, {"args", {{"owner", "local"}, {"version", version}, {"data", payload_for(version + 1)}}}};
      std::string text = call.dump() + "\n";
      if (std::fputs(text.c_str(), c.to) < 0 || std::fflush(c.to) != 0) break;
      if (!std::fgets(line, sizeof line, c.from)) break;
      Json answer = Json::parse(line, nullptr, false);
      if (!answer.contains("ok")) {
        refused = line;
        break;
      }
      version = answer["ok"].get<std::int64_t>();
      if (accepted == round_base) first_accepted.set_value();
      accepted = version;
    }
    if (accepted == round_base) first_accepted.set_value();  // the console ended on its own
    killer.join();
    std::fclose(c.to);
    std::fclose(c.from);
    int status = 0;
    waitpid(c.pid, &status, 0);
    ASSERT_EQ(refused, "") << "round " << round;
    ASSERT_GT(accepted, round_base) << "round " << round << ": the console accepted no save before it ended";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << ": the console ended by itself";

    std::string integrity;
    auto [stored, payload_version] = stored_row(file, integrity);
    ASSERT_EQ(integrity, "ok") << "round " << round;
    ASSERT_TRUE(stored == accepted || stored == accepted + 1) << "round " << round << ": stored " << stored
                                                              << ", last accepted " << accepted;
    ASSERT_EQ(payload_version, stored) << "the row's payload belongs to another save";
    accepted = stored;  // a save in flight that landed is the next round's base
  }
}

}  // namespace
}  // namespace mirabont::testing
