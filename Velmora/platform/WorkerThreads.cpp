/*
 * Runs each work item on its own std::jthread, kept in a list together with a shared finished
 * flag. start reaps finished entries first, and clearing the list joins the rest. A std::list
 * keeps the entries' addresses stable while others are erased.
 */
#include "Velmora/platform/WorkerThreads.h"

namespace velmora {

WorkerThreads::~WorkerThreads() {
    // Stop is requested on every thread first so they wind down together; each jthread's
    // destructor then joins it in turn.
    for (Entry& entry : m_entries) entry.thread.request_stop();
    m_entries.clear();  // joins
}

std::stop_source WorkerThreads::start(Work work) {
    reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    Entry& entry = m_entries.emplace_back(Entry{std::jthread([work = std::move(work), finished](std::stop_token stop) {
                                                    work(stop);
                                                    // Set only after the work returns; the flag is
                                                    // shared so running() and reap can read it from the
                                                    // owner's thread.
                                                    finished->store(true);
                                                }),
                                                finished});
    return entry.thread.get_stop_source();
}

int WorkerThreads::running() const {
    int count = 0;
    for (const Entry& entry : m_entries) count += entry.finished->load() ? 0 : 1;
    return count;
}

void WorkerThreads::reap() {
    m_entries.remove_if([](const Entry& entry) { return entry.finished->load(); });
}

}  // namespace velmora
