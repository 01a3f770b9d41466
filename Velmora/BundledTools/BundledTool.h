#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace velmora {

// Runs one of the executables in the bundle's bin folder as a child process
// and streams what it prints back line by line.
//
// A blocking call for a job's worker thread. The line handlers are called on
// that thread while the child runs, never concurrently, in order per stream;
// everything the child printed has been delivered when run() returns or
// throws. Stopping `stop` sends the child SIGTERM, and SIGKILL when it has
// not ended a few seconds later. The child dies with this process however
// it ends (see ChildProcess). Lines are cut at LineSplitter::maxLineBytes.
//
// Throws, in this order of checks:
//   AppError::toolMissing(name) - no bin folder, or no executable file `name`
//   Cancelled                   - `stop` was already stopped; nothing started
//   PlatformError               - the process could not be started
//   AppError::toolFailed(name)  - non-zero exit status or ended by a signal
//                                 (usually also the outcome of a cancellation)
//   Cancelled                   - exit status 0 but `stop` was stopped meanwhile
class BundledTool {
public:
    using LineHandler = std::function<void(const QString& line)>;

    // onLine receives standard-error lines; onOutput standard-output lines.
    // Without onOutput the child's standard output is the null device.
    static void run(const QString& name, const QStringList& args, const LineHandler& onLine = {},
                    const LineHandler& onOutput = {}, std::stop_token stop = {});

    // Path of the executable `name` in the bundle, if it is an executable file.
    static std::optional<QString> executablePath(const QString& name);
};

}  // namespace velmora
