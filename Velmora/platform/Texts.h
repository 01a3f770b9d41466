#pragma once

#include <QString>

namespace velmora {

// Every text of the platform layer that the user sees, in one place: the
// reasons system calls fail for.
namespace PlatformTexts {

inline const QString noSpace = QStringLiteral("저장 공간 부족");
inline const QString readOnlyFolder = QStringLiteral("읽기 전용 폴더");
inline const QString noFolder = QStringLiteral("폴더 없음");
inline const QString noPermission = QStringLiteral("권한 없음");
inline const QString nameTaken = QStringLiteral("같은 이름이 이미 있음");
inline const QString nameTooLong = QStringLiteral("이름이 너무 김");
inline const QString diskError = QStringLiteral("디스크 읽기·쓰기 오류");
inline const QString noMemory = QStringLiteral("메모리 부족");
inline const QString tooManyOpenFiles = QStringLiteral("열린 파일이 너무 많음");
inline const QString isFolder = QStringLiteral("같은 이름의 폴더가 있음");

}  // namespace PlatformTexts

}  // namespace velmora
