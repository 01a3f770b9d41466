/*
 * Builds a throw-away folder under the home directory that holds a fake bundle (an empty bin plus
 * a link to the build's Fonts) and a sources folder, and points Bundle's root override at that
 * bundle for as long as the fixture lives. Tests then fill bin with shell scripts, links to the
 * build's real tools or a fake subject model, and write input pictures into sources. The fixture
 * must be constructed before the model reads the bundle, and its destructor clears the override.
 * The free helpers waitFor and childProcesses pump the Qt event loop until a condition holds and
 * count this process's children through /proc.
 */
#include "ModelFixture.h"

#include "Velmora/platform/Bundle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

// QTemporaryDir replaces the XXXXXX with random characters, so fixtures in parallel tests get
// distinct folders, and it deletes the whole tree when m_dir is destroyed.
ModelFixture::ModelFixture()
    : m_dir(std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral(".velmora-model-test-XXXXXX")))) {
    QDir root(m_dir->path());
    root.mkpath(QStringLiteral("bundle/bin"));
    root.mkpath(QStringLiteral("sources"));
    // Fonts is a symbolic link to the build's bundle, not a copy, so the fake bundle uses the real
    // fonts at no copying cost.
    QFile::link(QStringLiteral(VELMORA_BUNDLE_DIR "/Fonts"), root.filePath(QStringLiteral("bundle/Fonts")));
    // From here on, Bundle resolves tools and fonts inside this fake bundle, not the installed
    // one.
    Bundle::setRootOverride(root.filePath(QStringLiteral("bundle")));
}

// The destructor body runs before m_dir is destroyed, so the override is cleared before its folder
// is deleted and later tests in the same process see the default root again.
ModelFixture::~ModelFixture() { Bundle::setRootOverride(std::nullopt); }

QString ModelFixture::bin() const { return QDir(m_dir->path()).filePath(QStringLiteral("bundle/bin")); }

QString ModelFixture::sources() const { return QDir(m_dir->path()).filePath(QStringLiteral("sources")); }

void ModelFixture::addScript(const QString& name, const QByteArray& body) const {
    const QString path = QDir(bin()).filePath(name);
    // Removing first replaces an earlier script or a link made by useRealTool; opening a symbolic
    // link for writing would otherwise write through it into the build's real tool.
    QFile::remove(path);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The body follows a /bin/sh shebang line and gets a trailing newline.
    f.write("#!/bin/sh\n" + body + "\n");
    // Closing flushes the script to disk before chmod below makes it executable (mode 0755).
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
}

void ModelFixture::useRealTool(const QString& name) const {
    const QString path = QDir(bin()).filePath(name);
    QFile::remove(path);
    // QFile::link does not overwrite an existing file, so the remove above is needed for a second
    // call with the same name.
    QFile::link(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/") + name, path);
}

void ModelFixture::fakeSubjectModel() const {
    QDir(bin()).mkpath(QStringLiteral("models"));
    // The model file is created empty under bin/models; the script below never reads its first
    // argument. In the script, a dark input pixel of gray 30 becomes about 225 after -negate,
    // which is above the 50% threshold, so it turns white (subject) in the 16-bit grayscale mask.
    QFile model(QDir(bin()).filePath(QStringLiteral("models/isnet-general-512.onnx")));
    model.open(QIODevice::WriteOnly);
    model.close();
    // Arguments: model, input picture, output mask.
    addScript(QStringLiteral("velmora-subject"), "convert \"$2\" -colorspace gray -negate -threshold 50% -depth 16 "
                                                 "-define png:color-type=0 -define png:bit-depth=16 \"$3\"");
}

QString ModelFixture::writePicture(const QString& name, const QImage& image) const {
    const QString path = QDir(sources()).filePath(name);
    // The result of save is ignored, so the path is returned even if nothing was written.
    image.save(path, "PNG");
    return path;
}

QImage ModelFixture::gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // The gradient runs diagonally from the top-left to the bottom-right corner, red to green to
    // blue, on an opaque RGB32 image, so no pixel is transparent.
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(220, 40, 60));
    g.setColorAt(0.5, QColor(40, 200, 90));
    g.setColorAt(1, QColor(30, 60, 230));
    painter.fillRect(image.rect(), g);
    return image;
}

QStringList ModelFixture::filesIn(const QString& folder) const {
    // Only files are listed, hidden ones included, sorted by name so tests can compare whole
    // lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int ModelFixture::temporaryFolders() const {
    int count = 0;
    // Both the shared name and the per-user name suffixed with the effective uid are checked under
    // the system temporary path; each one that exists adds the number of its subfolders.
    for (const QString& base : {QStringLiteral("Velmora"), QStringLiteral("Velmora-%1").arg(::geteuid())}) {
        const QDir dir(QDir(QDir::tempPath()).filePath(base));
        if (dir.exists()) count += int(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }
    return count;
}

bool waitFor(const std::function<bool()>& done, double seconds) {
    // Seconds become milliseconds, e.g. the default 30 gives a 30000 ms deadline.
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!done() && !deadline.hasExpired()) {
        // Events are processed for at most 20 ms and then the thread sleeps 5 ms, so the loop
        // neither blocks on one event nor spins the CPU.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // One last pass delivers events queued during the final sleep; returning done() instead of the
    // deadline state counts a condition that became true at the last moment as success.
    QCoreApplication::processEvents();
    return done();
}

int childProcesses() {
    const QString self = QString::number(::getpid());
    int count = 0;
    // Every entry in /proc is visited; entries without a readable stat file are skipped by the
    // open check below.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile stat(dir + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (comm) state ppid …; comm may hold spaces, so split after ')'.
        const QByteArray text = stat.readAll();
        // For "123 (my tool) S 456 …" the last ')' is found, and mid(close + 2) skips it and the
        // following space, leaving "S 456 …", so fields[0] is the state and fields[1] the parent
        // pid 456.
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        // Only direct children match; a grandchild's parent pid is its own parent's, not this
        // process's.
        if (fields.size() > 1 && fields[1] == self.toLatin1()) ++count;
    }
    return count;
}
