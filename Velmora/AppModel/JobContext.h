#pragma once

#include "Velmora/AppModel/Job.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace velmora {

// What the steps of a job may ask of the model while they work on the job's
// own thread: show a step, report progress, check for cancellation. The
// model applies steps and progress on the main thread, and only while the job
// is still the current one.
class JobContext {
public:
    using Show = std::function<void(const QString& text, std::optional<double> progress, const QString& timeLeft)>;

    JobContext(Job job, std::stop_token stop, Show update, Show progress)
        : m_job(std::move(job)), m_stop(std::move(stop)), m_update(std::move(update)), m_progress(std::move(progress)) {
    }

    const Job& job() const { return m_job; }
    const std::stop_token& stop() const { return m_stop; }

    // Replaces the running text (and progress) of the job.
    void update(const QString& text, std::optional<double> progress = std::nullopt) const {
        if (m_update) m_update(text, progress, QString());
    }

    // A progress callback for a tool, callable from any thread; calls that
    // arrive after the job ended change nothing.
    std::function<void(double)> progress(const QString& text) const {
        return [show = m_progress, text](double fraction) {
            if (show) show(text, fraction, QString());
        };
    }

    // As progress, with an estimate of the time left once a part is done.
    std::function<void(double)> timedProgress(const QString& text) const;

    // Throws Cancelled once the job has been cancelled.
    void check() const;

    // Records a file the job wrote under a result name; a job that ends
    // cancelled removes them, since the user never got them.
    void placed(const QString& path) const { m_placed.append(path); }
    const QStringList& placedFiles() const { return m_placed; }

private:
    Job m_job;
    std::stop_token m_stop;
    Show m_update;
    Show m_progress;
    mutable QStringList m_placed;  // touched by the job's thread only
};

}  // namespace velmora
