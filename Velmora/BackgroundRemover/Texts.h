#pragma once

#include <QString>

namespace velmora {

// The background remover's texts that reach the user or that it reads in
// its model program's output.
namespace RemoverTexts {

inline const QString modelMissing = QStringLiteral("배경 지우기 모델 파일이 없어요. 프로그램을 다시 설치해 주세요.");
// velmora-subject's error line starts with this; the reason follows.
inline const QString errorLinePrefix = QStringLiteral("오류:");

}  // namespace RemoverTexts

}  // namespace velmora
