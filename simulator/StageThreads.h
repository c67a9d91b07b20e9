// StageThreads: the threads on which the stages of a run step (SimulationLayout), made when a
// run first needs them and kept asleep between runs: making a thread costs as much as a few
// hundred steps of a stage.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class StageThreads {
public:
    // The program's: one run at a time has them.
    static StageThreads& Shared();
    StageThreads();
    StageThreads(const StageThreads&) = delete;
    StageThreads& operator=(const StageThreads&) = delete;
    ~StageThreads(); // the threads end (none may be running a task)

    // Wakes `count` threads ahead of a Start, each looking for its task for a few
    // milliseconds before it sleeps again (a thread asleep takes tens of microseconds to wake).
    void WakeAhead(std::size_t count);
    // Runs each task on a thread of its own, at once. False (nothing runs) while another run
    // has the threads, until its Wait.
    bool Start(std::vector<std::function<void()>> tasks);
    // Until every task of the last Start has returned; the threads are free again.
    void Wait();
    std::size_t Made() const { return workers.size(); }

private:
    struct Worker;
    void Make(std::size_t count);
    void Loop(Worker& worker, std::size_t index);

    std::mutex held; // from Start to Wait
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<int> pending{0};       // tasks not yet returned
    std::atomic<std::size_t> awake{0}; // the threads the last WakeAhead woke
};
