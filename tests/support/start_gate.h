#pragma once
// Lets a known number of threads start their work together: each arrives and waits
// until the last one has arrived. Built on a mutex and a condition variable rather
// than std::latch: the Windows toolchain's C++ library (libstdc++ 12 on winpthreads,
// which has no futex) implements the latch's wait with a wake-up that can be missed,
// and a test thread then waits for ever.

#include <condition_variable>
#include <mutex>

namespace cranzel::test {

class StartGate {
public:
    explicit StartGate(int threads) : waiting_(threads) {}

    // [any thread] Counts this thread in and returns once all have arrived.
    void ArriveAndWait() {
        std::unique_lock lock(mutex_);
        if (--waiting_ <= 0) {
            opened_.notify_all();
            return;
        }
        opened_.wait(lock, [this] { return waiting_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    int waiting_;
};

}  // namespace cranzel::test
