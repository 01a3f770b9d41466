#pragma once

#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QDrag;
class QQuickItem;

namespace velmora {

// Drags a finished file out of the window as the file itself, so file
// managers, browsers and messengers receive the file and not a picture of it.
class FileDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Exec = std::function<void(QDrag&)>;

    explicit FileDrag(QObject* parent = nullptr);

    // The file as `text/uri-list`; empty when the URL is not an existing
    // local file, so that nothing half-made is offered.
    static std::unique_ptr<QMimeData> mimeDataFor(const QUrl& file);

    // Starts the drag from `source` with the thumbnail under the pointer.
    Q_INVOKABLE void start(QQuickItem* source, const QUrl& file, const QImage& thumbnail);

    // Tests see the drag instead of the platform running it; an empty
    // function restores the platform.
    static void setExec(Exec exec);
};

}  // namespace velmora
