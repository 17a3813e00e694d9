// WorkerPool: a few threads kept for the whole session, so that one job
// (a picture drawn or encoded in bands) can use every core without a
// thread being started for it. run(parts, task) calls task(part) once for
// each part 0..parts-1, on the pool's threads and on the calling thread
// alike, each taking the next part not yet taken, and returns when every
// part is done; an exception thrown by a part is thrown again by run()
// after the others have finished. One job at a time: run() is called from
// one thread only (the session's), never from inside a task. A thread that
// has nothing to do waits a few tens of microseconds on the spot before it
// sleeps: a picture's drawing is followed at once by its encoding, and a
// sleeping thread can take far longer than that to wake on a busy machine.
// Signals sent to the process never go to the pool's threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelvorin {

class WorkerPool {
public:
    // helpers: threads besides the caller's; by default one fewer than the
    // processor has cores, at most three.
    explicit WorkerPool(int helpers = default_helpers());
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that work on a job, the caller's included.
    int threads() const { return static_cast<int>(helpers_.size()) + 1; }

    template <class Task>
    void run(int parts, Task&& task) {
        using Plain = std::remove_reference_t<Task>;
        run_parts(parts, const_cast<void*>(static_cast<const void*>(&task)),
                  [](void* context, int part) { (*static_cast<Plain*>(context))(part); });
    }

    static int default_helpers();

private:
    using Call = void (*)(void* context, int part);
    void run_parts(int parts, void* context, Call call);
    void helper_loop();
    // Takes and does parts of the current job until none is left.
    void work(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable job_posted_;
    std::condition_variable job_done_;
    std::vector<std::thread> helpers_;
    // Written under the lock; also read without it while waiting briefly.
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> job_{0};  // counts the jobs posted
    std::atomic<int> parts_done_{0};
    void* context_ = nullptr;
    Call call_ = nullptr;
    int parts_ = 0, next_part_ = 0;
    std::exception_ptr failure_;
};

}  // namespace kelvorin
