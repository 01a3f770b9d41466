#pragma once

#include <functional>
#include <future>
#include <stop_token>

namespace velmora {

// Work on a thread of its own, beside the job's, taken back with take(). It
// is asked to stop when the job is cancelled and when the job leaves before
// taking it (a failure elsewhere), and the job waits for it to end either
// way, so nothing it does outlives the job.
template <typename T>
class WorkBeside {
public:
    WorkBeside(const std::stop_token& job, std::function<T(std::stop_token)> work)
        : m_forward(job, [this] { m_stop.request_stop(); }),
          m_result(std::async(std::launch::async, std::move(work), m_stop.get_token())) {}
    ~WorkBeside() {
        m_stop.request_stop();
        if (m_result.valid()) m_result.wait();
    }
    WorkBeside(const WorkBeside&) = delete;
    WorkBeside& operator=(const WorkBeside&) = delete;

    // The work's result, or what it threw.
    T take() { return m_result.get(); }

private:
    std::stop_source m_stop;
    std::stop_callback<std::function<void()>> m_forward;
    std::future<T> m_result;
};

}  // namespace velmora
