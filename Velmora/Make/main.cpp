// velmora-make: the application's jobs without a window, for many files at
// once and for end-to-end checks.
#include "Velmora/Make/MakeOptions.h"
#include "Velmora/Make/MakeRun.h"
#include "Velmora/Make/Texts.h"
#include "Velmora/TextLayer/AppFont.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/HeapPolicy.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <future>

using namespace velmora;

int main(int argc, char** argv) {
    velmora::restartWithHugePages(argv);
    velmora::giveLargeBlocksBackWhenFreed();
    // No window is ever shown; the offscreen platform needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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

    MakeRun run(std::get<MakeOptions>(parsed), out, err);
    if (!run.checkBeforeWork()) return 2;
    return run.runAll() ? 0 : 1;
}
