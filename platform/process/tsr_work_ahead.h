// Work done ahead of need on a worker thread of its own: start-up decodes
// the files it is about to load while the main thread waits for the
// graphics driver. Inputs are queued as bytes and worked on in order;
// whoever later needs the result for the same bytes takes it (waiting
// while it is still being made) instead of doing the work again. Results
// nobody takes are dropped with Drop() or the object.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tsr {

template <class Result>
class WorkAhead {
public:
    // Makes the result for the bytes; false when it cannot (the one who
    // needs it then does the work itself and reports the failure).
    using Work = std::function<bool(const std::vector<uint8_t>& bytes, Result& out)>;

    explicit WorkAhead(Work work) : m_work(std::move(work)) {}
    ~WorkAhead() { Drop(); }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Queues the inputs and starts the worker if it is not running.
    void Queue(std::vector<std::vector<uint8_t>> inputs)
    {
        if (inputs.empty())
            return;
        std::lock_guard<std::mutex> g(m_lock);
        for (auto& bytes : inputs)
            m_entries.push_back(Entry{std::move(bytes), State::Pending, Result{}});
        if (!m_running) {
            // A worker that ran out of work has left its loop for good.
            if (m_thread.joinable())
                m_thread.join();
            m_stop = false;
            m_running = true;
            m_thread = std::thread([this] { Run(); });
        }
    }

    // The result made ahead for exactly these bytes, if there is one (the
    // entry is then gone). False when nothing was queued for them or the
    // work failed.
    bool Take(const void* data, size_t size, Result& out)
    {
        std::unique_lock<std::mutex> g(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->bytes.size() != size || std::memcmp(it->bytes.data(), data, size) != 0)
                continue;
            m_cv.wait(g, [&] { return it->state != State::Pending && it->state != State::Working; });
            const bool ok = it->state == State::Done;
            if (ok)
                out = std::move(it->result);
            m_entries.erase(it);
            return ok;
        }
        return false;
    }

    // Stops after the work in hand, and frees every result not taken.
    void Drop()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard<std::mutex> g(m_lock);
        m_entries.clear();
    }

private:
    enum class State { Pending, Working, Done, Failed };
    struct Entry {
        std::vector<uint8_t> bytes;
        State state;
        Result result;
    };

    void Run()
    {
        std::unique_lock<std::mutex> g(m_lock);
        for (;;) {
            auto it = m_entries.begin();
            while (it != m_entries.end() && it->state != State::Pending)
                ++it;
            if (m_stop || it == m_entries.end())
                break;
            // List entries stay put while others are added or taken, and
            // nobody takes one that is being worked on.
            it->state = State::Working;
            g.unlock();
            Result result{};
            bool ok = false;
            try {
                ok = m_work(it->bytes, result);
            } catch (...) {
                ok = false;
            }
            g.lock();
            it->result = std::move(result);
            it->state = ok ? State::Done : State::Failed;
            m_cv.notify_all();
        }
        // Whatever was not started is done by whoever needs it.
        for (Entry& e : m_entries)
            if (e.state == State::Pending)
                e.state = State::Failed;
        m_running = false;
        m_cv.notify_all();
    }

    Work m_work;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::list<Entry> m_entries;
    bool m_stop = false;
    bool m_running = false;
    std::thread m_thread;
};

} // namespace tsr
