// The task runtime when no new thread can be started: the task waits in the pool's queue
// and runs once, on the next thread that is free.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/task_runtime.h"

namespace mirabont::testing {
namespace {

// A task pushed while the only thread is busy and no new one can start (every new thread
// would ask for a stack larger than the machine can map); answers the exit status.
int queue_while_no_thread_starts() {
  std::mutex lock;
  std::condition_variable changed;
  bool first_started = false, release = false;
  std::atomic<int> second_runs{0};
  std::thread::id first_thread, second_thread;
  bool ran_here = false;
  {
    platform::TaskRuntime tasks;
    tasks.spawn_blocking([&] {
      std::unique_lock guard(lock);
      first_started = true;
      first_thread = std::this_thread::get_id();
      changed.notify_all();
      changed.wait(guard, [&] { return release; });
    });
    {
      std::unique_lock guard(lock);
      changed.wait(guard, [&] { return first_started; });
    }
    pthread_attr_t usual, huge;
    pthread_getattr_default_np(&usual);
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 44);
    pthread_setattr_default_np(&huge);
    tasks.spawn_blocking([&] {
      second_thread = std::this_thread::get_id();
      ++second_runs;
    });
    pthread_setattr_default_np(&usual);
    ran_here = second_runs != 0;
    {
      std::lock_guard guard(lock);
      release = true;
      changed.notify_all();
    }
  }  // the runtime waits for its queue
  if (ran_here) {
    std::fprintf(stderr, "the task ran on the caller's thread\n");
    return 1;
  }
  if (second_runs != 1) {
    std::fprintf(stderr, "the task ran %d times\n", second_runs.load());
    return 1;
  }
  if (second_thread != first_thread) {
    std::fprintf(stderr, "a new thread started after all: nothing was tested\n");
    return 1;
  }
  return 0;
}

// In a fresh run of this binary (GoogleTest's "threadsafe" death-test style), where no other
// pool has idle threads to lend.
TEST(TaskRuntime, ATaskThatFindsNoNewThreadRunsOnceWhenOneIsFree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(queue_while_no_thread_starts()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mirabont::testing
