#pragma once

#include <QString>

namespace velmora {

// A private working folder of one step (ImageFile::makeTempDir), removed with
// everything in it when the step ends, on every path out of it.
class WorkFolder {
public:
    // Throws what makeTempDir throws.
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    QString m_path;
};

}  // namespace velmora
