#pragma once

#include "Velmora/platform/PlatformError.h"

#include <QString>

namespace velmora {

// The reason a system call failed, as the user reads it: the common ones in
// plain Korean, the rare rest in the system's own words.
QString systemErrorText(int error);

// A tool's message with the system's words for a common reason at its end
// ("저장할 수 없습니다: No space left on device") put in Korean.
QString withSystemTextInKorean(const QString& message);

// A PlatformError "what: reason" for a failed system call on `what`.
PlatformError systemError(const QString& what, int error);

}  // namespace velmora
