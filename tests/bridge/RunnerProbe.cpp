// runner_probe BUNDLE NAME [ARGUMENT...]: runs one tool of a bundle through
// the runner from a worker thread, as a job would, so that a test can kill
// this process and watch what becomes of the tool.
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/platform/Bundle.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    velmora::Bundle::setRootOverride(QString::fromLocal8Bit(argv[1]));
    QStringList arguments;
    for (int i = 3; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int status = 0;
    std::thread job([&] {
        try {
            velmora::BundledTool::run(QString::fromLocal8Bit(argv[2]), arguments);
        } catch (const std::exception&) {
            status = 1;
        }
    });
    job.join();
    return status;
}
