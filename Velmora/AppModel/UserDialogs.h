#pragma once

#include <QString>
#include <functional>

namespace velmora {

// The questions the model asks the user through the window: choosing a file
// and reading an alert. The window implements them with its dialogs; tests
// answer them directly.
class UserDialogs {
public:
    enum class FileKind { image, iccProfile };

    virtual ~UserDialogs() = default;

    // Shows a file chooser for `kind` with `message`; `chosen` receives the
    // path when the user confirms one and is never called otherwise.
    virtual void chooseFile(FileKind kind, const QString& message, std::function<void(const QString& path)> chosen) = 0;

    // A modal alert with a message and an informative text.
    virtual void showAlert(const QString& message, const QString& informative) = 0;
};

}  // namespace velmora
