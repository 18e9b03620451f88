#include "platform/task_runtime.h"

#include <glib.h>

#include <stdexcept>
#include <thread>

namespace mirabont::platform {

struct TaskRuntime::Pools {
  GThreadPool* workers = nullptr;
  GThreadPool* blocking = nullptr;
};

namespace {
void run_task(gpointer data, gpointer) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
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
  if (!g_thread_pool_push(pool, boxed, &error)) {
    g_clear_error(&error);
    // No thread could take it: run it here rather than lose the call's answer.
    run_task(boxed, nullptr);
  }
}
}  // namespace

TaskRuntime::TaskRuntime() : pools_(new Pools) {
  int workers = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  pools_->workers = make_pool(workers);
  pools_->blocking = make_pool(-1);
}

TaskRuntime::~TaskRuntime() {
  // Queued tasks still run; their answers are owed to the page.
  g_thread_pool_free(pools_->workers, FALSE, TRUE);
  g_thread_pool_free(pools_->blocking, FALSE, TRUE);
  delete pools_;
}

void TaskRuntime::spawn(std::function<void()> task) { push(pools_->workers, std::move(task)); }
void TaskRuntime::spawn_blocking(std::function<void()> task) { push(pools_->blocking, std::move(task)); }

}  // namespace mirabont::platform
