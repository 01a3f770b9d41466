#pragma once

#include "Velmora/AppModel/UserDialogs.h"

#include <QObject>
#include <QUrl>

namespace velmora {

// The model's questions asked through the window's QML dialogs: a request
// goes out as a signal, the dialog answers through fileChosen or
// fileDismissed. A new request replaces an unanswered one.
class WindowDialogs : public QObject, public UserDialogs {
    Q_OBJECT

public:
    explicit WindowDialogs(QObject* parent = nullptr);

    void chooseFile(FileKind kind, const QString& message, std::function<void(const QString& path)> chosen) override;
    void showAlert(const QString& message, const QString& informative) override;

    // Name filters of the file chooser for a kind.
    static QStringList nameFilters(FileKind kind);

    Q_INVOKABLE void fileChosen(const QUrl& url);
    Q_INVOKABLE void fileDismissed();

signals:
    void fileRequested(const QString& title, const QStringList& nameFilters);
    void alertRequested(const QString& message, const QString& informative);

private:
    std::function<void(const QString&)> m_chosen;
};

}  // namespace velmora
