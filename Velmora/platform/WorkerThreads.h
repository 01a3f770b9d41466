#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

namespace velmora {

// Threads for work that must not block the main thread: each piece of work
// gets a thread of its own and a stop token; it reports back by posting to
// its receiver's thread (post). Finished threads are joined when the next one
// starts; the destructor stops and joins every thread still running, so no
// work outlives its owner.
class WorkerThreads {
public:
    using Work = std::function<void(std::stop_token)>;

    WorkerThreads() = default;
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts the work; the returned source stops it.
    std::stop_source start(Work work);

    // Threads whose work has not returned yet.
    int running() const;

    // Runs `call` on the thread of `receiver`, later, unless the receiver is
    // gone by then. Safe from any thread while the receiver lives.
    template <class Call>
    static void post(QObject* receiver, Call call) {
        QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
    }

private:
    struct Entry {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void reap();

    std::list<Entry> m_entries;
};

}  // namespace velmora
