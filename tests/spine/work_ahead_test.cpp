// Work done ahead on a worker thread and taken by whoever needs it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process/tsr_work_ahead.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The result of a piece of work: its bytes as text, upper-cased; "bad"
// fails.
bool Upper(const Bytes& bytes, std::string& out)
{
    out.clear();
    for (uint8_t c : bytes)
        out.push_back(char(c >= 'a' && c <= 'z' ? c - 32 : c));
    return out != "BAD";
}

TEST(WorkAhead, ResultsAreTakenOnceForEqualBytesAndFailuresAreLeftToTheTaker)
{
    std::atomic<int> runs{0};
    tsr::WorkAhead<std::string> ahead([&](const Bytes& b, std::string& out) {
        ++runs;
        return Upper(b, out);
    });
    ahead.Queue({B("one"), B("two"), B("bad"), B("one")});
    std::string out;
    const Bytes two = B("two"); // another buffer with the same bytes
    ASSERT_TRUE(ahead.Take(two.data(), two.size(), out));
    EXPECT_EQ(out, "TWO");
    EXPECT_FALSE(ahead.Take(two.data(), two.size(), out)) << "taken twice";
    const Bytes bad = B("bad");
    EXPECT_FALSE(ahead.Take(bad.data(), bad.size(), out));
    const Bytes other = B("three");
    EXPECT_FALSE(ahead.Take(other.data(), other.size(), out));
    // Equal inputs queued twice are two results.
    const Bytes one = B("one");
    EXPECT_TRUE(ahead.Take(one.data(), one.size(), out));
    EXPECT_TRUE(ahead.Take(one.data(), one.size(), out));
    EXPECT_EQ(out, "ONE");
    EXPECT_EQ(runs.load(), 4);
}

TEST(WorkAhead, TakingWaitsForWorkInHandAndTheWorkerComesBackForMore)
{
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    tsr::WorkAhead<std::string> ahead([&](const Bytes& b, std::string& out) {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return release; });
        return Upper(b, out);
    });
    ahead.Queue({B("slow")});
    std::thread opener([&] {
        std::lock_guard<std::mutex> g(m);
        release = true;
        cv.notify_all();
    });
    std::string out;
    const Bytes slow = B("slow");
    EXPECT_TRUE(ahead.Take(slow.data(), slow.size(), out)); // waits for the worker
    EXPECT_EQ(out, "SLOW");
    opener.join();
    // The worker has run out of work; queueing again starts it again.
    for (int round = 0; round < 3; ++round) {
        ahead.Queue({B("again")});
        const Bytes again = B("again");
        EXPECT_TRUE(ahead.Take(again.data(), again.size(), out)) << round;
        EXPECT_EQ(out, "AGAIN");
    }
}

// Inputs the worker reads itself: a taker waits for the reading, and an
// input that cannot be read matches nothing.
TEST(WorkAhead, InputsReadByTheWorkerAreTakenLikeBytesInHand)
{
    tsr::WorkAhead<std::string> ahead(Upper);
    ahead.QueueReads({[](Bytes& b) { return (b = B("read")), true; }, [](Bytes&) { return false; },
                      [](Bytes& b) { return (b = B("later")), true; }});
    std::string out;
    const Bytes later = B("later"), read = B("read"), none;
    ASSERT_TRUE(ahead.Take(later.data(), later.size(), out));
    EXPECT_EQ(out, "LATER");
    ASSERT_TRUE(ahead.Take(read.data(), read.size(), out));
    EXPECT_EQ(out, "READ");
    EXPECT_FALSE(ahead.Take(none.data(), none.size(), out));
    EXPECT_FALSE(ahead.Take(read.data(), read.size(), out));
}

TEST(WorkAhead, DropForgetsWhatWasNotTakenAndAQueueAfterItWorks)
{
    tsr::WorkAhead<std::string> ahead(Upper);
    ahead.Queue({B("a"), B("b"), B("c")});
    ahead.Drop();
    std::string out;
    const Bytes a = B("a");
    EXPECT_FALSE(ahead.Take(a.data(), a.size(), out));
    ahead.Queue({B("a")});
    EXPECT_TRUE(ahead.Take(a.data(), a.size(), out));
    EXPECT_EQ(out, "A");
    ahead.Queue({B("left for the destructor")});
}

} // namespace
