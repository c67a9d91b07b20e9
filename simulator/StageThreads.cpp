#include "simulator/StageThreads.h"

#include <chrono>
#include <thread>

namespace {
// A thread asleep, awake and looking for a task, given one, or to end.
constexpr int kAsleep = 0, kAwake = 1, kTask = 2, kEnd = 3;
constexpr std::size_t kMostThreads = 64;
// How long a thread woken ahead looks for its task before it sleeps again.
constexpr std::chrono::milliseconds kAwakeFor{2};

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

struct StageThreads::Worker {
    std::function<void()> task;
    std::atomic<int> state{kAsleep};
    std::thread thread;
};

StageThreads& StageThreads::Shared() {
    static StageThreads threads;
    return threads;
}

StageThreads::StageThreads() {
    workers.reserve(kMostThreads); // the threads read the list as it grows: it never moves
}

StageThreads::~StageThreads() {
    for (const auto& w : workers) {
        w->state.store(kEnd);
        w->state.notify_one();
    }
    for (const auto& w : workers)
        w->thread.join();
}

void StageThreads::Make(std::size_t count) {
    while (workers.size() < std::min(count, kMostThreads)) {
        auto w = std::make_unique<Worker>();
        Worker& made = *w;
        const std::size_t index = workers.size();
        workers.push_back(std::move(w));
        made.thread = std::thread([this, &made, index] { Loop(made, index); });
    }
}

void StageThreads::WakeAhead(std::size_t count) {
    Make(count);
    count = std::min(count, workers.size());
    if (count == 0)
        return;
    awake.store(count);
    // The first wakes the second and so on: the caller makes one call into the kernel.
    int asleep = kAsleep;
    if (workers.front()->state.compare_exchange_strong(asleep, kAwake))
        workers.front()->state.notify_one();
}

bool StageThreads::Start(std::vector<std::function<void()>> tasks) {
    if (tasks.size() > kMostThreads || !held.try_lock())
        return false;
    Make(tasks.size());
    pending.store(static_cast<int>(tasks.size()));
    for (std::size_t k = 0; k < tasks.size(); ++k) {
        Worker& w = *workers[k];
        w.task = std::move(tasks[k]);
        // A thread awake takes its task as it looks; one asleep is woken.
        int seen = kAwake;
        if (!w.state.compare_exchange_strong(seen, kTask)) {
            w.state.store(kTask);
            w.state.notify_one();
        }
    }
    return true;
}

void StageThreads::Wait() {
    for (int left = pending.load(); left != 0; left = pending.load())
        pending.wait(left);
    held.unlock();
}

void StageThreads::Loop(Worker& w, std::size_t index) {
    for (;;) {
        w.state.wait(kAsleep);
        int state = w.state.load();
        if (state == kEnd)
            return;
        if (state == kAwake) {
            if (index + 1 < awake.load()) {
                Worker& next = *workers[index + 1];
                int asleep = kAsleep;
                if (next.state.compare_exchange_strong(asleep, kAwake))
                    next.state.notify_one();
            }
            const auto until = std::chrono::steady_clock::now() + kAwakeFor;
            for (int k = 0; (state = w.state.load()) == kAwake; ++k) {
                Relax();
                if ((k & 1023) == 0 && std::chrono::steady_clock::now() > until &&
                    w.state.compare_exchange_strong(state, kAsleep))
                    break;
            }
            if (state != kTask && state != kEnd)
                continue; // asleep again
            if (state == kEnd)
                return;
        }
        w.task();
        w.task = nullptr;
        w.state.store(kAsleep);
        if (pending.fetch_sub(1) == 1)
            pending.notify_all();
    }
}
