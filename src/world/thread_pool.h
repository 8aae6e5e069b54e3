// A pool of worker threads made once and reused: each Run hands out numbered tasks to the
// workers and the calling thread, and returns when every task has ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace grainbox {

class ThreadPool {
 public:
  // `threads` in all, the caller of Run counted among them: threads - 1 workers are started.
  // 0 means one thread for every core the system reports; below 0 is taken as 1.
  explicit ThreadPool(int threads);
  ~ThreadPool();  // stops and joins the workers
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls task(n, thread) once for every n in 0 ... count - 1, n handed out in ascending order to
  // whichever thread is free; `thread` (0 ... Threads() - 1, 0 the caller) names the thread that
  // runs the call, for buffers of its own. Returns when every call has returned. One Run at a time:
  // the pool is not to be used from two threads at once, nor from inside a task.
  template <typename Task>
  void Run(int count, Task&& task) {
    using Plain = std::remove_reference_t<Task>;
    RunErased(count, static_cast<const void*>(std::addressof(task)),
              [](const void* context, int n, int thread) {
                (*static_cast<Plain*>(const_cast<void*>(context)))(n, thread);
              });
  }

  // The number of cores the system reports, at least 1.
  static int CoreCount();

 private:
  using Call = void (*)(const void* context, int n, int thread);
  void RunErased(int count, const void* context, Call call);
  void Work(const std::stop_token& stop, int thread);
  void Drain(int thread);

  std::mutex mutex_;
  std::condition_variable_any wake_;  // a new Run has begun, or the pool stops
  std::condition_variable done_;      // the last worker has left the current Run
  uint64_t generation_ = 0;           // Runs begun; guarded by mutex_
  int busy_ = 0;                      // workers not yet done with the current Run; mutex_
  // The current Run's tasks, written before the generation is raised under the lock.
  const void* context_ = nullptr;
  Call call_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};  // the next task to hand out
  std::vector<std::jthread> workers_;
};

}  // namespace grainbox
