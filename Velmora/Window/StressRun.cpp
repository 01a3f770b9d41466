#include "Velmora/Window/StressRun.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/Window/DiagnosticRun.h"
#include "Velmora/Window/Snapshot.h"
#include "Velmora/Window/WindowApp.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace velmora::StressRun {

namespace {

constexpr int jobTimeoutMs = 5 * 60 * 1000;
// Children are reaped and folders removed just after a cancel returns.
constexpr int leftoverGraceMs = 5000;

// One cycle's job. The enlargement starts the upscaler on a tiny picture, so
// that cancelling kills a real child process.
struct Cycle {
    Purpose purpose;
    PrintFormat format;
};

QList<Cycle> cycleKinds() {
    const Purpose a4 = Purpose::printGroup().first();
    return {{a4, PrintFormat::png},
            {Purpose::vector(), PrintFormat::png},
            {a4, PrintFormat::cmykTiff},
            {Purpose::cutout(), PrintFormat::png},
            {Purpose::enlarge(2), PrintFormat::png}};
}

double megabytes(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace

bool run(int cycles) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "stress: no temporary folder\n");
        return false;
    }
    const QDir root(folder.path());
    // The steps' working folders go into a temporary folder of this run
    // alone, so that other Velmora processes cannot be mistaken for leftovers.
    const QString temp = root.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    qputenv("TMPDIR", QFile::encodeName(temp));
    if (!Diagnostics::redirectDownloads(root.filePath(QStringLiteral("results")))) {
        std::fprintf(stderr, "stress: cannot prepare %s\n", qPrintable(root.path()));
        return false;
    }
    const QString pictures[] = {root.filePath(QStringLiteral("poster.png")),
                                root.filePath(QStringLiteral("small.png"))};
    if (!Snapshot::generatedPicture(QSize(2600, 3700)).save(pictures[0]) ||
        !Snapshot::generatedPicture(QSize(64, 48)).save(pictures[1])) {
        std::fprintf(stderr, "stress: cannot write the pictures\n");
        return false;
    }

    const int childrenBefore = Diagnostics::childProcessCount();
    qint64 warmMemory = 0;
    int finished = 0, cancelled = 0, failed = 0;
    Diagnostics::WarningCounter warnings;
    {
        const auto shell = Diagnostics::showWindow(root.path(), "stress");
        if (!shell) return false;
        AppModel& model = shell->model();
        const QList<Cycle> kinds = cycleKinds();
        for (int i = 0; i < cycles; ++i) {
            const Cycle& cycle = kinds.at(i % kinds.size());
            model.backToSource();
            model.open(pictures[cycle.purpose.kind() == Purpose::Kind::enlarge ? 1 : 0]);
            model.setPurpose(cycle.purpose);
            model.setPrintFormat(cycle.format);
            Diagnostics::waitFor([&] { return !model.isPreparingCutout(); }, jobTimeoutMs);
            model.run();
            // Every third job runs to its end; the others are cancelled at a
            // moment that moves through the job's steps.
            if (i % 3 != 2) {
                Diagnostics::settle((i * 137) % 600);
                if (model.phase().is(Phase::Kind::running)) {
                    model.cancel();
                    ++cancelled;
                }
            }
            Diagnostics::waitFor([&] { return !model.phase().is(Phase::Kind::running); }, jobTimeoutMs);
            finished += model.phase().is(Phase::Kind::done);
            failed += model.phase().is(Phase::Kind::failed);
            // Measured once every kind of job has run, so that the first
            // use of each (a cut-out, an SVG preview) is not counted as growth.
            if (i == std::min<int>(kinds.size(), cycles) - 1) warmMemory = Diagnostics::residentBytes();
        }
        model.backToSource();
        Diagnostics::waitFor([&] { return model.runningWork() == 0; }, jobTimeoutMs);
        Diagnostics::waitFor(
            [&] { return Diagnostics::childProcessCount() <= childrenBefore && Diagnostics::workFolders().isEmpty(); },
            leftoverGraceMs);
        const qint64 endMemory = Diagnostics::residentBytes();
        const int childrenLeft = Diagnostics::childProcessCount() - childrenBefore;
        const QStringList foldersLeft = Diagnostics::workFolders();

        std::printf("stress: %d cycles · %d finished · %d cancelled · %d failed\n", cycles, finished, cancelled,
                    failed);
        std::printf("temporary folders left: %lld\n", static_cast<long long>(foldersLeft.size()));
        for (const QString& path : foldersLeft) std::printf("  %s\n", qPrintable(path));
        std::printf("child processes left: %d\n", childrenLeft);
        std::printf("memory: %.1f MB after the first round of jobs, %.1f MB at the end (%+.1f MB)\n",
                    megabytes(warmMemory), megabytes(endMemory), megabytes(endMemory - warmMemory));
        std::printf("Qt/QML warnings: %d\n", warnings.count());
        for (const QString& warning : warnings.first()) std::printf("  %s\n", qPrintable(warning));
        std::fflush(stdout);
        return failed == 0 && foldersLeft.isEmpty() && childrenLeft <= 0 && warnings.count() == 0;
    }
}

}  // namespace velmora::StressRun
