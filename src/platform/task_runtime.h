#pragma once
// The asynchronous task runtime: a worker pool for tasks that wait on the network, and
// blocking tasks (sign-in, recording) that each get a thread of their own so that they never
// hold a worker. Both are GLib thread pools, which the shell links anyway.
#include <functional>

namespace mirabont::platform {

class TaskRuntime {
 public:
  TaskRuntime();
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);

 private:
  struct Pools;
  Pools* pools_;
};

}  // namespace mirabont::platform
