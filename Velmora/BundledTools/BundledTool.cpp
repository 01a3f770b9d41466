/*
 * Finds an executable in the bundle's bin folder and runs it as a ChildProcess, feeding both
 * output streams through LineSplitters to the handlers. run checks for the tool and for
 * cancellation before launching, ties the stop token to terminate, pumps both streams until exit,
 * and flushes unfinished last lines. It then judges the exit status before a final cancellation
 * check.
 */
#include "Velmora/BundledTools/BundledTool.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/platform/ChildProcess.h"
#include "Velmora/BundledTools/LineSplitter.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/Cancellation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {

std::optional<QString> BundledTool::executablePath(const QString& name) {
    const std::optional<QString> bin = Bundle::resourceDir(QStringLiteral("bin"));
    if (!bin || name.isEmpty()) return std::nullopt;
    const QString path = QDir(*bin).filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    // stat follows links; the target must be a regular file this process may execute.
    if (::stat(encoded.constData(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(encoded.constData(), X_OK) != 0)
        return std::nullopt;
    return path;
}

void BundledTool::run(const QString& name, const QStringList& args, const LineHandler& onLine,
                      const LineHandler& onOutput, std::stop_token stop) {
    const std::optional<QString> executable = executablePath(name);
    if (!executable) throw AppError::toolMissing(name);
    throwIfCancelled(stop);

    ChildProcess::Launch launch;
    launch.program = *executable;
    launch.arguments = args;
    // Relative paths in args therefore resolve against the bin folder.
    launch.workingDirectory = QFileInfo(*executable).absolutePath();
    // Standard output is captured only when a handler reads it.
    launch.captureOutput = static_cast<bool>(onOutput);
    ChildProcess child(launch);

    // Registered after the launch: a stop requested in between fires at once.
    std::stop_callback onStop(stop, [&child] { child.terminate(); });

    LineSplitter outputLines(onOutput);
    LineSplitter errorLines(onLine);
    const int status = child.pumpUntilExit([&](const char* data, std::size_t size) { outputLines.feed(data, size); },
                                           [&](const char* data, std::size_t size) { errorLines.feed(data, size); });
    // finish delivers a last line that had no newline.
    outputLines.finish();
    errorLines.finish();

    // A child ended by terminate fails here first, so a cancellation usually surfaces as
    // toolFailed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw AppError::toolFailed(name);
    throwIfCancelled(stop);
}

}  // namespace velmora
