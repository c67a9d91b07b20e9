// The threads a run's stages step on: every task of a start runs at once on a thread of its
// own, one run at a time has them, and they stay for the next run, woken ahead or not.
#include "simulator/StageThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// `count` tasks that each wait (ten seconds at most) until all have begun: they pass only when
// they run at the same time. Each task's thread is noted.
std::vector<std::function<void()>> Together(int count, std::atomic<int>& begun,
                                            std::vector<std::thread::id>& ids) {
    ids.assign(static_cast<std::size_t>(count), {});
    std::vector<std::function<void()>> tasks;
    for (int k = 0; k < count; ++k)
        tasks.emplace_back([&begun, &ids, count, k] {
            ids[static_cast<std::size_t>(k)] = std::this_thread::get_id();
            ++begun;
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (begun.load() < count && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
    return tasks;
}

TEST(StageThreads, EveryTaskRunsAtOnceOnAThreadOfItsOwnAndTheThreadsStay) {
    StageThreads threads;
    std::vector<std::thread::id> first;
    for (const bool ahead : {false, true, false}) {
        SCOPED_TRACE(ahead ? "woken ahead" : "asleep");
        if (ahead)
            threads.WakeAhead(4);
        std::atomic<int> begun{0};
        std::vector<std::thread::id> ids;
        ASSERT_TRUE(threads.Start(Together(4, begun, ids)));
        EXPECT_FALSE(threads.Start({[] {}})) << "one run at a time has the threads";
        threads.Wait();
        EXPECT_EQ(begun.load(), 4) << "all four ran at once";
        const std::set<std::thread::id> distinct(ids.begin(), ids.end());
        EXPECT_EQ(distinct.size(), 4u);
        EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u);
        EXPECT_EQ(threads.Made(), 4u);
        if (first.empty())
            first = ids;
        EXPECT_EQ(ids, first) << "the same threads, kept between the runs";
    }
    // More tasks than before: the threads made so far and more.
    std::atomic<int> begun{0};
    std::vector<std::thread::id> ids;
    ASSERT_TRUE(threads.Start(Together(6, begun, ids)));
    threads.Wait();
    EXPECT_EQ(begun.load(), 6);
    EXPECT_EQ(threads.Made(), 6u);
}

// Threads woken ahead that no task reaches sleep again, and a later start still reaches them.
TEST(StageThreads, ThreadsWokenAheadWithoutATaskSleepAgain) {
    StageThreads threads;
    threads.WakeAhead(3);
    std::this_thread::sleep_for(20ms); // past the while a thread woken ahead looks for its task
    std::atomic<int> begun{0};
    std::vector<std::thread::id> ids;
    ASSERT_TRUE(threads.Start(Together(3, begun, ids)));
    threads.Wait();
    EXPECT_EQ(begun.load(), 3);
}

} // namespace
