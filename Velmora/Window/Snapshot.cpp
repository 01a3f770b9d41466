#include "Velmora/Window/Snapshot.h"

#include "Velmora/Window/DiagnosticRun.h"
#include "Velmora/Window/TextOverlay.h"
#include "Velmora/Window/TextPanelModel.h"
#include "Velmora/Window/WindowApp.h"
#include "Velmora/Window/WindowModel.h"

#include <QDir>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace velmora::Snapshot {

namespace {

constexpr int settleMs = 450;  // longer than the window's page animation
constexpr int toolTimeoutMs = 180000;
constexpr qint64 glideShownMs = 70;  // the aligned blocks about a third of the way

void settle(int ms = settleMs) { Diagnostics::settle(ms); }

bool waitFor(const std::function<bool()>& done, int timeoutMs = toolTimeoutMs) {
    return Diagnostics::waitFor(done, timeoutMs);
}

class Run {
public:
    Run(WindowApp& shell, QDir out) : m_shell(shell), m_model(shell.model()), m_out(std::move(out)) {}

    bool grab(const QString& name) {
        settle();
        const QImage image = m_shell.mainWindow()->grabWindow();
        const QString path = m_out.filePath(name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "snapshot: cannot write %s\n", qPrintable(path));
            m_ok = false;
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }

    // A picture of the running job, or none when the job ended before the
    // window had settled (it would show the next page half faded in).
    void grabWhileRunning(const QString& name) {
        if (!m_model.phase().is(Phase::Kind::running)) return skip(name, QStringLiteral("the job did not run"));
        settle();
        if (!m_model.phase().is(Phase::Kind::running)) return skip(name, QStringLiteral("the job ended too soon"));
        grab(name);
    }

    void skip(const QString& name, const QString& why) {
        std::printf("%s: skipped (%s)\n", qPrintable(name), qPrintable(why));
    }

    // Runs the job and grabs the result under `name`, or "failed" when the
    // job fails.
    void runAndGrab(const QString& name) {
        if (!waitFor([&] { return !m_model.isPreparingCutout(); }) || !m_model.canRun()) {
            skip(name, m_model.status() ? m_model.status()->text : QStringLiteral("cannot run"));
            return;
        }
        m_model.run();
        if (!waitFor([&] { return !m_model.phase().is(Phase::Kind::running); })) {
            m_model.cancel();
            skip(name, QStringLiteral("timed out"));
            return;
        }
        if (m_model.phase().is(Phase::Kind::failed))
            skip(name, m_model.phase().text());
        else
            grab(name);
    }

    bool ok() const { return m_ok; }

private:
    WindowApp& m_shell;
    AppModel& m_model;
    QDir m_out;
    bool m_ok = true;
};

// Depth first through the visual tree, where QML puts its items.
template <class Item>
Item* findItem(QQuickItem* root) {
    if (auto* found = qobject_cast<Item*>(root)) return found;
    for (QQuickItem* child : root->childItems())
        if (Item* found = findItem<Item>(child)) return found;
    return nullptr;
}

// Text on the A4 poster: the panel with one block, then two selected blocks
// halfway through a drag, their tops caught by the safe margin's guide, then
// the title gliding to the left edge of the other block, held early on.
void textStates(Run& snap, AppModel& model, TextPanelModel& panel, QQuickWindow* window, const QString& poster) {
    model.open(poster);
    model.setPurpose(Purpose::printGroup().first());
    model.addText(TextPreset::titlePrice);
    snap.grab(QStringLiteral("11-text-panel"));

    model.addText(TextPreset::bottom);
    model.select(model.blocks()[0].id, false);
    model.select(model.blocks()[1].id, true);
    auto* overlay = findItem<TextOverlay>(window->contentItem());
    if (!overlay || !model.printPlan()) {
        snap.skip(QStringLiteral("12-text-drag"), QStringLiteral("no text overlay"));
        return;
    }
    const TextBlock& title = model.blocks()[0];
    const QRectF box = overlay->layoutOf(title).bounds;
    const double perMM = overlay->height() / overlay->paperHeightMM();
    const double inset = perMM * (overlay->bleedMM() / 2 + 5);
    overlay->beginDrag(overlay->hitArea(title).center(), false);
    overlay->dragBy(QPointF(4, inset - box.top() + 3));
    snap.grab(QStringLiteral("12-text-drag"));
    overlay->endDrag();

    TextBlock bottom = model.blocks()[1];
    bottom.position.setX(0.3);
    model.setBlock(bottom.id, bottom);
    qint64 clock = 0;
    overlay->setClock([&clock] { return clock; });
    panel.align(int(AlignAction::left));
    clock = glideShownMs;
    snap.grab(QStringLiteral("13-text-align"));
    overlay->setClock({});
}

QString writePicture(const QDir& dir, const QString& name, QSize size) {
    const QString path = dir.filePath(name);
    return generatedPicture(size).save(path) ? path : QString();
}

}  // namespace

QImage generatedPicture(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf4, 0xef, 0xe6));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double u = std::min(size.width(), size.height()) / 10.0;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    p.setBrush(QColor(0xe8, 0x6a, 0x1c));
    p.drawEllipse(centre + QPointF(-u, -0.6 * u), 2.6 * u, 2.6 * u);
    p.setBrush(QColor(0x1f, 0x5c, 0x4a));
    p.drawRoundedRect(QRectF(centre.x() - 0.5 * u, centre.y() + 0.2 * u, 3.6 * u, 2.2 * u), 0.5 * u, 0.5 * u);
    return image;
}

bool run(const QString& folder) {
    QDir out(folder);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "snapshot: cannot create %s\n", qPrintable(folder));
        return false;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "snapshot: no temporary folder\n");
        return false;
    }
    const QDir dir(work.path());

    WindowApp shell({.desktopServices = false, .preferencesFile = dir.filePath(QStringLiteral("prefs.ini"))});
    if (!shell.load()) return false;
    QQuickWindow* window = shell.mainWindow();
    window->resize(960, 720);
    window->show();
    AppModel& model = shell.model();
    Run snap(shell, out);

    snap.grab(QStringLiteral("01-empty"));

    // Big enough for A4 without the upscaler.
    const QString poster = writePicture(dir, QStringLiteral("poster.png"), QSize(3900, 2700));
    model.open(poster);
    if (!model.source()) return false;
    snap.grab(QStringLiteral("02-ready-a4"));

    model.setProofEnabled(true);
    if (waitFor([&] { return !model.isProofing(); }) && model.proof())
        snap.grab(QStringLiteral("03-print-colours"));
    else
        snap.skip(QStringLiteral("03-print-colours"), model.proofError().value_or(QStringLiteral("no proof")));
    model.setProofEnabled(false);

    // Running: the poster's job ends within the page animation, so the
    // progress is shown on a picture that needs the AI upscaler for A4, and
    // that job is cancelled once seen.
    const QString menu = writePicture(dir, QStringLiteral("menu.png"), QSize(1200, 850));
    model.open(menu);
    model.run();
    snap.grabWhileRunning(QStringLiteral("04-running"));
    model.cancel();
    waitFor([&] { return !model.phase().is(Phase::Kind::running); });

    model.open(poster);
    model.run();
    if (waitFor([&] { return !model.phase().is(Phase::Kind::running); }) && model.phase().is(Phase::Kind::done))
        snap.grab(QStringLiteral("05-result-paper"));
    else
        snap.skip(QStringLiteral("05-result-paper"), model.phase().text());

    // A profile that is not one: the CMYK conversion fails.
    const QString badProfile = dir.filePath(QStringLiteral("broken.icc"));
    if (QFile file(badProfile); file.open(QIODevice::WriteOnly)) file.write("not a profile");
    model.setPrintFormat(PrintFormat::cmykTiff);
    model.setPrinterProfile(badProfile);
    model.run();
    if (waitFor([&] { return !model.phase().is(Phase::Kind::running); }) && model.phase().is(Phase::Kind::failed))
        snap.grab(QStringLiteral("06-failed"));
    else
        snap.skip(QStringLiteral("06-failed"), QStringLiteral("the job did not fail"));
    model.setPrinterProfile(std::nullopt);
    model.setPrintFormat(PrintFormat::png);

    const QString logo = writePicture(dir, QStringLiteral("logo.png"), QSize(640, 480));
    model.open(logo);
    model.setPurpose(Purpose::cutout());
    snap.runAndGrab(QStringLiteral("07-result-cutout"));
    model.setPurpose(Purpose::vector());
    snap.runAndGrab(QStringLiteral("08-result-vector"));

    // Small, so that the AI upscaler finishes even without a GPU.
    const QString small = writePicture(dir, QStringLiteral("small.png"), QSize(64, 48));
    model.open(small);
    model.setPurpose(Purpose::enlarge(2));
    snap.runAndGrab(QStringLiteral("09-result-compare"));

    textStates(snap, model, *shell.adapter().textPanel(), window, poster);

    shell.showAbout();
    if (QQuickWindow* about = shell.aboutWindow()) {
        settle();
        const QString path = out.filePath(QStringLiteral("10-about.png"));
        if (about->grabWindow().save(path)) std::printf("%s\n", qPrintable(path));
    }
    return snap.ok();
}

}  // namespace velmora::Snapshot
