#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

// The result of a finished job.
struct Output {
    enum class Kind { compare, transparent, paper, vector };

    QString url;
    Kind kind = Kind::paper;
    std::optional<QImage> image;  // absent for SVG
    QString summary;
    std::optional<QString> warning;
    QStringList facts;
    std::optional<QString> companion;  // the PDF written beside a print, when one was
};

// The state of the job area.
class Phase {
public:
    enum class Kind { running, done, failed, empty, ready };

    static Phase running(const QString& text, std::optional<double> progress = std::nullopt,
                         const QString& timeLeft = QString()) {
        Phase p(Kind::running);
        p.m_text = text;
        p.m_progress = progress;
        p.m_timeLeft = timeLeft;
        return p;
    }
    static Phase done(const Output& output) {
        Phase p(Kind::done);
        p.m_output = output;
        return p;
    }
    static Phase failed(const QString& message) {
        Phase p(Kind::failed);
        p.m_text = message;
        return p;
    }
    static Phase empty() { return Phase(Kind::empty); }
    static Phase ready() { return Phase(Kind::ready); }

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }
    // The step of a running job, or the message of a failure.
    const QString& text() const { return m_text; }
    std::optional<double> progress() const { return m_progress; }
    // The estimate of a long step's time left ("약 1분 남음"), or empty.
    const QString& timeLeft() const { return m_timeLeft; }
    // The result of a done phase.
    const std::optional<Output>& output() const { return m_output; }

    // Results hold pictures that are not compared: two done phases always
    // differ, so a new result is always announced.
    friend bool operator==(const Phase& a, const Phase& b) {
        return a.m_kind == b.m_kind && a.m_kind != Kind::done && a.m_text == b.m_text && a.m_progress == b.m_progress &&
               a.m_timeLeft == b.m_timeLeft;
    }

private:
    explicit Phase(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_text;
    std::optional<double> m_progress;
    QString m_timeLeft;
    std::optional<Output> m_output;
};

// The one line under the picture that says what the run will make.
struct Status {
    enum class Level { ok, info, warning };

    QString text;
    Level level = Level::ok;

    friend bool operator==(const Status&, const Status&) = default;
};

}  // namespace velmora
