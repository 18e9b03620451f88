// Start-up and memory driver: starts each probe program in turn and takes three times from
// just before its spawn: its window viewable on the display, the page's first answered call
// (which the probe reports), and the first painted frame of the page, seen in screenshots of
// the window taken as fast as the display gives them. In the last runs it then leaves the
// program idle and sums the proportional set size over it and every process below it (the web
// view's children), then the CPU time that tree uses while the window sits idle for CPU_MS
// (and, given the display server's PID, the CPU time that server spends meanwhile, which is
// where a page that keeps repainting also costs). Given REST_MS, it then takes the keyboard
// focus away from the window, as switching to another program does, and measures the CPU
// time over REST_MS once more: a window without the focus is at rest. Programs alternate run
// by run so that all see the same machine; the first is compared with each of the others.
//
// startup_driver --runs N --warmup W --memory-runs M --idle-ms MS [--cpu-ms MS] [--rest-ms MS]
//                [--display-pid PID] NAME=PATH [NAME=PATH...]
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "paint_watch.h"
#include "probe_support.h"

extern char** environ;

namespace {

struct Program {
  std::string name, path;
  std::vector<double> shown_ms, startup_ms, paint_ms;
  std::vector<double> pss_mb;
  std::map<std::string, std::vector<double>> pss_by_process;  // process name -> MB per memory run
  std::vector<double> cpu_percent, display_cpu_percent;       // % of one core while idle
  std::vector<double> rest_cpu_percent, rest_display_cpu_percent;  // same, the window without the focus
  int failures = 0;
};

// A /proc file read with plain read(2): a process that ends meanwhile makes the read fail
// with ESRCH, which the iostreams report by throwing.
std::string read_proc(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Parent of every process, from /proc/<pid>/stat (the field after the parenthesised name).
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> result;
  DIR* proc = opendir("/proc");
  if (!proc) return result;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (*end || pid <= 0) continue;
    std::string text = read_proc("/proc/" + std::string(entry->d_name) + "/stat");
    auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (state != 'Z') result[static_cast<pid_t>(pid)] = static_cast<pid_t>(ppid);
  }
  closedir(proc);
  return result;
}

std::vector<pid_t> tree(pid_t root) {
  auto all = parents();
  std::vector<pid_t> found{root};
  for (std::size_t i = 0; i < found.size(); ++i)
    for (auto [pid, ppid] : all)
      if (ppid == found[i]) found.push_back(pid);
  return found;
}

std::string process_name(pid_t pid) {
  std::string name = read_proc("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// Pss of one process in kB, or -1 when it is gone.
long pss_kb(pid_t pid) {
  std::istringstream rollup(read_proc("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  std::string line;
  while (std::getline(rollup, line))
    if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  return -1;
}

// CPU time (user and system) a process has used so far, in clock ticks; -1 when it is gone.
long long cpu_ticks(pid_t pid) {
  std::string text = read_proc("/proc/" + std::to_string(pid) + "/stat");
  auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // After the name: state, then fields 4..; utime and stime are fields 14 and 15.
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int index = 3; index <= 15 && rest >> field; ++index) {
    if (index == 14) utime = std::atoll(field.c_str());
    if (index == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

// Per process of the tree, the ticks used over `ms` of wall time; a process that appears
// meanwhile counts from zero, one that ends keeps what it had used when last seen.
double tree_cpu_percent(pid_t root, int ms, pid_t display, double* display_percent) {
  std::map<pid_t, long long> before;
  for (pid_t p : tree(root)) before[p] = std::max(0LL, cpu_ticks(p));
  long long display_before = display > 0 ? cpu_ticks(display) : -1;
  std::int64_t start = mirabont::bench::monotonic_ns();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  long long used = 0;
  for (pid_t p : tree(root)) {
    long long now = cpu_ticks(p);
    if (now >= 0) used += now - (before.count(p) ? before[p] : 0);
  }
  double seconds = static_cast<double>(mirabont::bench::monotonic_ns() - start) / 1e9;
  double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  if (display_percent && display_before >= 0) {
    long long display_after = cpu_ticks(display);
    *display_percent = display_after >= 0 ? 100.0 * static_cast<double>(display_after - display_before) / tick / seconds : -1;
  }
  return 100.0 * static_cast<double>(used) / tick / seconds;
}

bool alive(pid_t pid) {
  auto all = parents();
  return all.count(pid) != 0;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A program that has neither answered nor painted by then counts as failed.
constexpr std::int64_t kDeadlineNs = 90'000'000'000;

// One run: spawn, wait for the report line and the first painted frame, optionally measure
// idle memory, then close its input and wait until it and its children are gone.
struct Idle {
  int settle_ms = 3000;  // after the first paint, before memory and CPU are read
  int cpu_ms = 0;        // 0: CPU is not measured
  int rest_ms = 0;       // 0: not measured without the focus
  pid_t display = 0;     // the display server, 0 when not given
};

bool run_once(Program& program, mirabont::bench::PaintWatch& watch, bool counted, bool memory, const Idle& idle) {
  int out_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(in_pipe) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  char* argv[] = {program.path.data(), nullptr};
  pid_t pid = 0;
  std::int64_t start = mirabont::bench::monotonic_ns();
  int rc = posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", program.path.c_str(), std::strerror(rc));
    return false;
  }
  // The report line is read between screenshots, so the pipe must not block.
  fcntl(out_pipe[0], F_SETFL, fcntl(out_pipe[0], F_GETFL) | O_NONBLOCK);
  std::string output;
  long long answered = -1;
  std::int64_t shown = -1, painted = -1;
  bool open_pipe = true;
  while ((answered < 0 || painted < 0) && mirabont::bench::monotonic_ns() - start < kDeadlineNs) {
    if (open_pipe && answered < 0) {
      pollfd ready{out_pipe[0], POLLIN, 0};
      poll(&ready, 1, painted < 0 ? 2 : 20);
      char chunk[256];
      ssize_t n;
      while ((n = read(out_pipe[0], chunk, sizeof chunk)) > 0) output.append(chunk, static_cast<std::size_t>(n));
      if (n == 0) open_pipe = false;
      if (auto at = output.find("FIRST_ANSWER_NS "); at != std::string::npos && output.find('\n', at) != std::string::npos)
        answered = std::atoll(output.c_str() + at + 16);
    } else if (answered < 0) {
      break;  // the program ended without reporting
    }
    if (painted < 0) {
      std::int64_t looked = mirabont::bench::monotonic_ns();
      auto look = watch.look(pid);
      if (look.viewable && shown < 0) shown = looked;
      if (look.painted) painted = looked;
    }
  }
  bool ok = answered > 0 && painted > 0;
  if (ok && counted) {
    program.shown_ms.push_back(static_cast<double>(shown - start) / 1e6);
    program.startup_ms.push_back(static_cast<double>(answered - start) / 1e6);
    program.paint_ms.push_back(static_cast<double>(painted - start) / 1e6);
  }
  std::vector<pid_t> processes = tree(pid);
  if (ok && memory) {
    std::this_thread::sleep_for(std::chrono::milliseconds(idle.settle_ms));
    processes = tree(pid);
    long total = 0;
    std::map<std::string, double> by_name;
    for (pid_t p : processes) {
      long kb = pss_kb(p);
      if (kb < 0) continue;
      total += kb;
      by_name[process_name(p)] += static_cast<double>(kb) / 1024;
    }
    program.pss_mb.push_back(static_cast<double>(total) / 1024);
    for (auto& [name, mb] : by_name) program.pss_by_process[name].push_back(mb);
    if (idle.cpu_ms > 0) {
      double display_percent = -1;
      program.cpu_percent.push_back(tree_cpu_percent(pid, idle.cpu_ms, idle.display, &display_percent));
      if (display_percent >= 0) program.display_cpu_percent.push_back(display_percent);
    }
    if (idle.rest_ms > 0) {
      watch.set_focus_away(true);
      // The page hears of it at once; a second lets a move already due go by.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      double display_percent = -1;
      program.rest_cpu_percent.push_back(tree_cpu_percent(pid, idle.rest_ms, idle.display, &display_percent));
      if (display_percent >= 0) program.rest_display_cpu_percent.push_back(display_percent);
      watch.set_focus_away(false);
    }
    processes = tree(pid);
  }
  close(in_pipe[1]);
  close(out_pipe[0]);
  int status = 0;
  // The probe quits through its event loop; a probe that hangs is stopped after 10 s.
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
    if (waited == 10'000) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Its children see their connection close and end on their own; stragglers are stopped.
  for (int waited = 0; waited < 5'000; waited += 20) {
    bool any = false;
    for (pid_t p : processes)
      if (p != pid && alive(p)) any = true;
    if (!any) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t p : processes)
    if (p != pid && alive(p)) kill(p, SIGKILL);
  if (!ok) {
    ++program.failures;
    std::fprintf(stderr, "%s %s\n", program.name.c_str(),
                 answered < 0 ? "did not report its first answer" : "did not paint its window");
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 12, warmup = 1, memory_runs = 3;
  Idle idle;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto number = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (arg == "--runs") runs = number();
    else if (arg == "--warmup") warmup = number();
    else if (arg == "--memory-runs") memory_runs = number();
    else if (arg == "--idle-ms") idle.settle_ms = number();
    else if (arg == "--cpu-ms") idle.cpu_ms = number();
    else if (arg == "--rest-ms") idle.rest_ms = number();
    else if (arg == "--display-pid") idle.display = number();
    else if (auto eq = arg.find('='); eq != std::string::npos)
      programs.push_back(Program{arg.substr(0, eq), arg.substr(eq + 1)});
    else {
      std::fprintf(stderr,
                   "usage: startup_driver [--runs N] [--warmup W] [--memory-runs M] [--idle-ms MS] [--cpu-ms MS]"
                   " [--rest-ms MS] [--display-pid PID] NAME=PATH...\n");
      return 2;
    }
  }
  if (programs.empty()) return 2;
  mirabont::bench::PaintWatch watch;
  if (!watch.ok()) {
    std::fprintf(stderr, "startup_driver: cannot open the X display\n");
    return 2;
  }
  for (int run = 0; run < warmup + runs; ++run) {
    bool counted = run >= warmup;
    bool memory = run >= warmup + runs - memory_runs;
    for (auto& program : programs) run_once(program, watch, counted, memory, idle);
  }

  std::printf("start-up (ms from process start), %d runs after %d warm-up: median [min-max]\n", runs, warmup);
  std::printf("  %-10s %-22s %-22s %-22s\n", "", "window shown", "first answered call", "first painted frame");
  auto cell = [](const std::vector<double>& values) {
    auto sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.0f [%.0f-%.0f]", median(values), sorted.empty() ? 0 : sorted.front(),
                  sorted.empty() ? 0 : sorted.back());
    return std::string(text);
  };
  for (auto& p : programs)
    std::printf("  %-10s %-22s %-22s %-22s (%zu runs, %d failed)\n", p.name.c_str(), cell(p.shown_ms).c_str(),
                cell(p.startup_ms).c_str(), cell(p.paint_ms).c_str(), p.paint_ms.size(), p.failures);
  if (programs.size() >= 2 && median(programs[1].startup_ms) > 0 && median(programs[1].paint_ms) > 0)
    std::printf("  ratio %s / %s: first answered call %.2f, first painted frame %.2f\n", programs[0].name.c_str(),
                programs[1].name.c_str(), median(programs[0].startup_ms) / median(programs[1].startup_ms),
                median(programs[0].paint_ms) / median(programs[1].paint_ms));
  std::printf("memory (PSS summed over the process tree, %d ms idle after start-up), median of %d runs:\n",
              idle.settle_ms, memory_runs);
  for (auto& p : programs) {
    std::printf("  %-10s %7.1f MB:", p.name.c_str(), median(p.pss_mb));
    for (auto& [name, values] : p.pss_by_process) std::printf("  %s %.1f", name.c_str(), median(values));
    std::printf("\n");
  }
  if (programs.size() >= 2 && median(programs[1].pss_mb) > 0)
    std::printf("  ratio %s / %s: %.2f\n", programs[0].name.c_str(), programs[1].name.c_str(),
                median(programs[0].pss_mb) / median(programs[1].pss_mb));
  // One CPU table: each program's median [min-max] and the display server's beside it, then
  // the first program against each of the others.
  auto cpu_table = [&](const char* title, int ms, std::vector<double> Program::*percent,
                       std::vector<double> Program::*display_percent) {
    std::printf("%s (%% of one core over %d ms, process tree; the display server apart), median [min-max] of %d runs:\n",
                title, ms, memory_runs);
    for (auto& p : programs) {
      auto sorted = p.*percent;
      std::sort(sorted.begin(), sorted.end());
      std::printf("  %-10s %6.2f %% [%.2f-%.2f]", p.name.c_str(), median(p.*percent), sorted.empty() ? 0 : sorted.front(),
                  sorted.empty() ? 0 : sorted.back());
      if (!(p.*display_percent).empty()) std::printf("   display server %.2f %%", median(p.*display_percent));
      std::printf("\n");
    }
    for (std::size_t i = 1; i < programs.size(); ++i)
      if (median(programs[i].*percent) > 0)
        std::printf("  ratio %s / %s: %.2f\n", programs[0].name.c_str(), programs[i].name.c_str(),
                    median(programs[0].*percent) / median(programs[i].*percent));
  };
  if (idle.cpu_ms > 0) cpu_table("CPU while idle", idle.cpu_ms, &Program::cpu_percent, &Program::display_cpu_percent);
  if (idle.rest_ms > 0)
    cpu_table("CPU while idle, the window without the focus", idle.rest_ms, &Program::rest_cpu_percent,
              &Program::rest_display_cpu_percent);
  for (auto& p : programs)
    if (p.failures) return 1;
  return 0;
}
