#include "platform/task_runtime.h"

#include <glib.h>

#include <stdexcept>
#include <string>

namespace mirabont::platform {

struct TaskRuntime::Pools {
  GThreadPool* blocking = nullptr;
};

namespace {
void run_task(gpointer data, gpointer) {
  auto* task = static_cast<std::function<void()>*>(data);
  try {
    (*task)();
  } catch (...) {
    // The task's captures still go below; a call it left unanswered settles as it goes.
  }
  delete task;
}

GThreadPool* make_pool(int max_threads) {
  GError* error = nullptr;
  GThreadPool* pool = g_thread_pool_new(run_task, nullptr, max_threads, FALSE, &error);
  if (!pool) {
    std::string reason = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot create the task runtime: " + reason);
  }
  return pool;
}

void push(GThreadPool* pool, std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  GError* error = nullptr;
  // When no thread can be started the task is queued all the same and runs once a thread of
  // the pool is free; running it here as well would run it twice.
  if (!g_thread_pool_push(pool, boxed, &error)) g_clear_error(&error);
}
}  // namespace

TaskRuntime::TaskRuntime() : pools_(new Pools) { pools_->blocking = make_pool(-1); }

TaskRuntime::~TaskRuntime() {
  // Queued tasks still run; their answers are owed to the page.
  g_thread_pool_free(pools_->blocking, FALSE, TRUE);
  delete pools_;
}

void TaskRuntime::spawn_blocking(std::function<void()> task) { push(pools_->blocking, std::move(task)); }

}  // namespace mirabont::platform
