// The worker threads of ThreadPool.
#include "world/thread_pool.h"

#include <algorithm>

namespace grainbox {

// RunErased publishes a task set under mutex_, raises generation_ and wakes the workers, then
// claims tasks beside them. Each thread takes numbers from next_ until they reach count_, and the
// worker that brings busy_ to 0 releases the caller.
int ThreadPool::CoreCount() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ThreadPool::ThreadPool(int threads) {
  const int total = threads == 0 ? CoreCount() : std::max(threads, 1);
  workers_.reserve(static_cast<std::size_t>(total - 1));
  for (int thread = 1; thread < total; ++thread) {
    workers_.emplace_back([this, thread](std::stop_token stop) { Work(stop, thread); });
  }
}

ThreadPool::~ThreadPool() {
  for (std::jthread& worker : workers_) worker.request_stop();
  // The workers wait on wake_ with their stop tokens, so the requests wake them; joining happens
  // in the jthreads' destructors.
  workers_.clear();
}

void ThreadPool::Drain(int thread) {
  // Relaxed order is enough: the counter only has to give out distinct numbers, and mutex_
  // publishes the task fields.
  for (int n = next_.fetch_add(1, std::memory_order_relaxed); n < count_;
       n = next_.fetch_add(1, std::memory_order_relaxed)) {
    call_(context_, n, thread);
  }
}

void ThreadPool::RunErased(int count, const void* context, Call call) {
  if (count <= 0) return;
  {
    std::lock_guard lock(mutex_);
    context_ = context;
    call_ = call;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    // Every worker is counted, even one that finds no task left, so none can still be reading
    // these fields when the next Run overwrites them.
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
  Drain(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
}

void ThreadPool::Work(const std::stop_token& stop, int thread) {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // False only when a stop was requested and no new generation is waiting.
    if (!wake_.wait(lock, stop, [&] { return generation_ != seen; })) return;
    seen = generation_;
    lock.unlock();
    Drain(thread);
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

}  // namespace grainbox
