#include "Velmora/Basics/WorkFolder.h"

#include "Velmora/Basics/ImageFile.h"

#include <QDir>

namespace velmora {

WorkFolder::WorkFolder() : m_path(ImageFile::makeTempDir()) {}

WorkFolder::~WorkFolder() {
    // Links inside are removed, never followed.
    QDir(m_path).removeRecursively();
}

QString WorkFolder::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

}  // namespace velmora
