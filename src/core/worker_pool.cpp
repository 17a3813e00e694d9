#include "core/worker_pool.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kelvorin {
namespace {

// How long a thread with nothing to do waits on the spot before sleeping.
constexpr std::chrono::microseconds kSpinTime{50};

// Waits on the spot until done() or kSpinTime has passed; whether done().
template <class Done>
bool spin_until(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + kSpinTime;
    for (int round = 0;; ++round) {
        if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
        if (round % 64 == 63 && std::chrono::steady_clock::now() > give_up) return done();
    }
}

}  // namespace

int WorkerPool::default_helpers() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 3);
}

WorkerPool::WorkerPool(int helpers) {
    helpers = std::max(helpers, 0);
    helpers_.reserve(static_cast<std::size_t>(helpers));
    // The helpers take none of the signals sent to the process (interrupts,
    // hang-ups, window changes): those reach the session's thread, which
    // holds them back while it writes what their handlers read. A fault
    // still reaches the helper that causes it. New threads start with the
    // mask of the thread that makes them.
    sigset_t outside, previous;
    sigfillset(&outside);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&outside, fault);
    pthread_sigmask(SIG_BLOCK, &outside, &previous);
    for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { helper_loop(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    job_posted_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void WorkerPool::work(std::unique_lock<std::mutex>& lock) {
    while (next_part_ < parts_) {
        const int part = next_part_++;
        lock.unlock();
        std::exception_ptr failure;
        try {
            call_(context_, part);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        if (++parts_done_ == parts_) job_done_.notify_all();
    }
}

void WorkerPool::helper_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Jobs are counted from 1: a job posted before this thread got going is
    // still joined.
    std::uint64_t seen = 0;
    for (;;) {
        if (!stopping_ && job_ == seen) {
            lock.unlock();
            spin_until([&] { return stopping_ || job_ != seen; });
            lock.lock();
            job_posted_.wait(lock, [&] { return stopping_ || job_ != seen; });
        }
        if (stopping_) return;
        seen = job_;
        work(lock);
    }
}

void WorkerPool::run_parts(int parts, void* context, Call call) {
    if (parts <= 0) return;
    if (helpers_.empty() || parts == 1) {
        // Nothing to share: the parts are done here, in order.
        std::exception_ptr failure;
        for (int part = 0; part < parts; ++part) {
            try {
                call(context, part);
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
        if (failure) std::rethrow_exception(failure);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    context_ = context;
    call_ = call;
    parts_ = parts;
    next_part_ = 0;
    parts_done_ = 0;
    failure_ = nullptr;
    ++job_;
    job_posted_.notify_all();
    work(lock);
    if (parts_done_ != parts_) {
        lock.unlock();
        spin_until([&] { return parts_done_ == parts; });
        lock.lock();
        job_done_.wait(lock, [&] { return parts_done_ == parts_; });
    }
    // The helpers may still look at the job's fields only under the lock,
    // and find no part left.
    parts_ = 0;
    next_part_ = 0;
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kelvorin
