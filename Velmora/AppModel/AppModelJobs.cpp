// Starting, running, cancelling and ending jobs.
#include "Velmora/AppModel/AppModel.h"

#include "Velmora/AppModel/JobContext.h"
#include "Velmora/AppModel/JobSteps.h"
#include "Velmora/AppModel/PrintJob.h"
#include "Velmora/AppModel/Texts.h"
#include "Velmora/Basics/AppError.h"
#include "Velmora/platform/Cancellation.h"
#include "Velmora/platform/Notifier.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace velmora {

// Takes a snapshot of every option into a Job, so the worker thread never reads model fields.
Job AppModel::makeJob() const {
    const bool usesCutout = inCutoutMode();
    QList<TextBlock> blocks;
    for (const TextBlock& block : m_blocks) {
        // A block is sent only when at least one of its items has non-blank text.
        const bool hasText = std::any_of(block.items.begin(), block.items.end(),
                                         [](const TextItem& item) { return !isBlankText(item.text); });
        if (hasText) blocks.append(block);
    }
    // The job uses the cutout picture only in cutout mode with a ready cutout. The cutout marker
    // prefix is added only when the cutout comes from background removal under another purpose;
    // plan is empty for purposes other than print.
    return Job{
        .id = QUuid::createUuid(),
        .source = *m_source,
        .image = usesCutout && m_cutout ? m_cutout->image : m_source->image,
        .purpose = m_purpose,
        .usesCutout = usesCutout,
        .prefix = usesCutout && m_purpose.kind() != Purpose::Kind::cutout ? ModelTexts::cutoutMarker : QString(),
        .plan = printPlan(),
        .fill = m_fit == FitMode::fill,
        .focus = m_focus,
        .blocks = blocks,
        .vectorColor = m_vectorColor,
        .vectorDetail = m_vectorDetail,
        .printFormat = m_printFormat,
        .printerProfile = m_printerProfile,
        .printPdf = m_printPdf,
    };
}

void AppModel::run() {
    if (!m_source || !canRun()) return;
    if (m_services.notifier) m_services.notifier->prepare();
    const Job job = makeJob();
    // The id is set before the first setPhase, so showStep calls posted by this job pass its
    // check.
    m_currentJobID = job.id;
    setPhase(Phase::running(ModelTexts::preparing));
    perform(job);
}

void AppModel::cancel() {
    if (m_runTask) {
        // Requesting a stop lets the worker's context notice it. Resetting m_runTask forgets the
        // task, and clearing the job id makes late posts from it be ignored.
        m_runTask->request_stop();
        m_runTask.reset();
    }
    m_currentJobID.reset();
    setPhase(Phase::ready());
}

void AppModel::showStep(const QUuid& id, const QString& text, std::optional<double> progress, const QString& timeLeft,
                        bool onlyWhileRunning) {
    // Steps from a job that is no longer current are dropped. Steps sent with onlyWhileRunning are
    // also dropped once the phase has left running.
    if (m_currentJobID != id || (onlyWhileRunning && !m_phase.is(Phase::Kind::running))) return;
    if (m_runTask && m_runTask->stop_requested()) return;
    setPhase(Phase::running(text, progress, timeLeft));
}

namespace {

Output dispatch(const JobContext& context) {
    const Purpose& purpose = context.job().purpose;
    switch (purpose.kind()) {
        case Purpose::Kind::print: return PrintJob::makePrint(context, purpose.preset());
        case Purpose::Kind::enlarge: return JobSteps::enlarge(context, purpose.factor());
        case Purpose::Kind::cutout: return JobSteps::saveCutout(context);
        case Purpose::Kind::vector: return JobSteps::vectorize(context);
    }
    // Reached only for a purpose kind outside the four handled above.
    throw AppError::cannotOpen();
}

// Files of a job that ended cancelled: the user never got them.
void removeAll(const QStringList& files) {
    // Failures to remove a file are ignored.
    for (const QString& file : files) QFile::remove(file);
}

}  // namespace

// The job runs on a thread of its own; everything it shows comes back to the
// main thread through posts that check that it is still the current job.
void AppModel::perform(const Job& job) {
    const QPointer<AppModel> self(this);
    const QUuid id = job.id;
    // Wraps each call so that it runs on the main thread, and only while the model still exists.
    const auto post = [self](auto call) {
        WorkerThreads::post(self.data(), [self, call = std::move(call)] {
            if (self) call(*self);
        });
    };
    // The stop_source returned by start is kept, so cancel can stop this task.
    m_runTask = m_threads.start([job, id, post](std::stop_token stop) {
        const JobContext context(
            job, stop,
            [id, post](const QString& text, std::optional<double> progress, const QString& timeLeft) {
                // The two step reporters differ only in onlyWhileRunning: the second one's steps
                // are shown only while the phase is still running.
                post([=](AppModel& model) { model.showStep(id, text, progress, timeLeft, false); });
            },
            [id, post](const QString& text, std::optional<double> progress, const QString& timeLeft) {
                post([=](AppModel& model) { model.showStep(id, text, progress, timeLeft, true); });
            });
        std::optional<Output> output;
        std::optional<QString> error;
        bool cancelled = false;
        try {
            // Cancelled ends the job silently, a std::exception supplies its own description, and
            // anything else becomes the generic cannotSave message.
            output = dispatch(context);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const std::exception& e) {
            error = errorDescription(e);
        } catch (...) {
            error = AppError::cannotSave().description();
        }
        const QStringList placed = context.placedFiles();
        // The job was cancelled, so its files are removed on the worker and nothing is posted; the
        // ready phase set by cancel remains.
        if (cancelled || stop.stop_requested()) {
            removeAll(placed);
            return;
        }
        // The stop token goes along so that finish can detect a cancel that arrives between this
        // post and its delivery.
        post([=](AppModel& model) { model.finish(id, stop, output, error, placed); });
    });
}

void AppModel::finish(const QUuid& id, const std::stop_token& stop, const std::optional<Output>& output,
                      const std::optional<QString>& error, const QStringList& placed) {
    // Cancelled after its last step: the result was never shown.
    if (stop.stop_requested()) {
        removeAll(placed);
        return;
    }
    // A result from a job that is no longer current is ignored, and its files are kept.
    if (m_currentJobID != id) return;
    m_currentJobID.reset();
    if (output) {
        setPhase(Phase::done(*output));
        if (m_services.notifier)
            m_services.notifier->finished(ModelTexts::savedTitle,
                                          QFileInfo(output->url).fileName() + QStringLiteral(" · ") + output->summary);
    } else {
        // A failure without a description is shown with an empty message.
        const QString message = error.value_or(QString());
        setPhase(Phase::failed(message));
        if (m_services.notifier) m_services.notifier->finished(ModelTexts::failedTitle, message);
    }
}

}  // namespace velmora
