// Work done ahead of need on a worker thread of its own: start-up decodes
// the files it is about to load while the main thread waits for the
// graphics driver. Inputs are queued as bytes, or as reads the worker does
// before any work, and worked on in order;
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
    // Fills the bytes of one input; false when they cannot be had.
    using Read = std::function<bool(std::vector<uint8_t>& bytes)>;

    explicit WorkAhead(Work work) : m_work(std::move(work)) {}
    ~WorkAhead() { Drop(); }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Queues the inputs and starts the worker if it is not running.
    void Queue(std::vector<std::vector<uint8_t>> inputs)
    {
        std::vector<Entry> entries;
        for (auto& bytes : inputs)
            entries.push_back(Entry{std::move(bytes), nullptr, State::Pending, Result{}});
        Add(std::move(entries));
    }
    // The worker reads these inputs (all of them, before any work), so the
    // caller does not wait for the reading either.
    void QueueReads(std::vector<Read> reads)
    {
        std::vector<Entry> entries;
        for (auto& read : reads)
            entries.push_back(Entry{{}, std::move(read), State::Unread, Result{}});
        Add(std::move(entries));
    }

    // The result made ahead for exactly these bytes, if there is one (the
    // entry is then gone). False when nothing was queued for them or the
    // work failed.
    bool Take(const void* data, size_t size, Result& out)
    {
        std::unique_lock<std::mutex> g(m_lock);
        // Inputs still unread might be these bytes.
        m_cv.wait(g, [&] { return !HasUnread(); });
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            // An input that could not be read has no bytes and matches nothing.
            if (it->bytes.empty() || it->bytes.size() != size || std::memcmp(it->bytes.data(), data, size) != 0)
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
    enum class State { Unread, Pending, Working, Done, Failed };
    struct Entry {
        std::vector<uint8_t> bytes;
        Read read;
        State state;
        Result result;
    };

    bool HasUnread() const
    {
        for (const Entry& e : m_entries)
            if (e.state == State::Unread)
                return true;
        return false;
    }

    void Add(std::vector<Entry> entries)
    {
        if (entries.empty())
            return;
        std::lock_guard<std::mutex> g(m_lock);
        for (auto& e : entries)
            m_entries.push_back(std::move(e));
        if (!m_running) {
            // A worker that ran out of work has left its loop for good.
            if (m_thread.joinable())
                m_thread.join();
            m_stop = false;
            m_running = true;
            m_thread = std::thread([this] { Run(); });
        }
    }

    void Run()
    {
        std::unique_lock<std::mutex> g(m_lock);
        for (;;) {
            if (m_stop)
                break;
            // Reads first: a taker waits for them all.
            auto it = m_entries.begin();
            while (it != m_entries.end() && it->state != State::Unread)
                ++it;
            if (it != m_entries.end()) {
                g.unlock();
                std::vector<uint8_t> bytes;
                bool ok = false;
                try {
                    ok = it->read(bytes);
                } catch (...) {
                    ok = false;
                }
                g.lock();
                it->bytes = ok ? std::move(bytes) : std::vector<uint8_t>();
                it->read = nullptr;
                it->state = ok ? State::Pending : State::Failed;
                m_cv.notify_all();
                continue;
            }
            it = m_entries.begin();
            while (it != m_entries.end() && it->state != State::Pending)
                ++it;
            if (it == m_entries.end())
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
            if (e.state == State::Pending || e.state == State::Unread)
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
