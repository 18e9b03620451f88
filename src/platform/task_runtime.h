#pragma once
// The asynchronous task runtime: a GLib thread pool without a bound, which the shell links
// anyway. Every task command waits on something slow (the network, a browser sign-in, the
// microphone), so each runs on a thread of its own: a task never waits behind another one,
// and a waiting thread costs its stack, not a place in a queue. Idle threads are reused.
#include <functional>

namespace mirabont::platform {

class TaskRuntime {
 public:
  TaskRuntime();
  ~TaskRuntime();  // waits for the tasks still queued or running
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn_blocking(std::function<void()> task);

 private:
  struct Pools;
  Pools* pools_;
};

}  // namespace mirabont::platform
