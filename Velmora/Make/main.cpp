// velmora-make: the application's jobs without a window, for many files at
// once and for end-to-end checks.
#include "Velmora/Make/MakeOptions.h"
#include "Velmora/Make/MakeRun.h"
#include "Velmora/Make/Texts.h"
#include "Velmora/TextLayer/AppFont.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/HeapPolicy.h"
#include "Velmora/platform/StopSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <future>

using namespace velmora;

namespace {

// velmora-make speaks only in its own lines: Qt's notes about the session it
// runs in (XDG_RUNTIME_DIR, the offscreen platform, fonts) are not for its
// user, and every failure of ours is reported as a line of its own. Only a
// fatal message, which ends the program, is still printed.
void onlyFatalQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) return;
    std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    velmora::restartWithHugePages(argv);
    velmora::giveLargeBlocksBackWhenFreed();
    // No window is ever shown; the offscreen platform needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(onlyFatalQtMessages);
    QGuiApplication app(argc, argv);
    // Before any child is started: a stop from now on ends the work in order.
    const StopSignals stops;
    QTextStream out(stdout);
    QTextStream err(stderr);

    const auto parsed = parseMakeArguments(QCoreApplication::arguments().mid(1));
    if (std::holds_alternative<MakeHelp>(parsed)) {
        out << makeHelpText();
        return 0;
    }
    if (const auto* error = std::get_if<MakeUsageError>(&parsed)) {
        err << MakeTexts::errorPrefix << error->message << '\n';
        return 2;
    }

    // velmora-make sits in the bundle's bin folder, beside the tools.
    QDir bundle(QCoreApplication::applicationDirPath());
    bundle.cdUp();
    Bundle::setRootOverride(bundle.absolutePath());
    // The fonts are read beside the first picture; drawing text waits for
    // them if it comes first.
    const auto fonts = std::async(std::launch::async, [] { AppFont::registerBundled(); });

    MakeRun run(std::get<MakeOptions>(parsed), out, err, &stops);
    const bool ready = run.checkBeforeWork();
    const bool allGood = ready && run.runAll();
    if (const int signal = run.stoppedBy()) return StopSignals::exitStatus(signal);
    if (!ready) return 2;
    return allGood ? 0 : 1;
}
