#pragma once

#include <QString>

namespace velmora {

// The texts of the tool bridge that reach the user or that it matches in a
// tool's output, in one place.
namespace BridgeTexts {

// What the user sees when velink fails without saying why.
inline QString colourConversion() { return QStringLiteral("색 변환"); }
// Names the user sees when the upscaler or the tracer fails as a whole.
inline QString upscalerDisplayName() { return QStringLiteral("Real-ESRGAN"); }
inline QString tracerDisplayName() { return QStringLiteral("VTracer"); }

// velink's error line starts with this; the message follows the space.
inline QString errorLinePrefix() { return QStringLiteral("오류:"); }
inline QString errorMessagePrefix() { return QStringLiteral("오류: "); }
// velink's messages for an input it could not read or decode: the picture's
// fault, not the tool's.
inline QString unreadableInputPrefix() { return QStringLiteral("입력을 읽을 수 없습니다: "); }
inline QString undecodableInputPrefix() { return QStringLiteral("이미지를 열 수 없습니다: "); }

}  // namespace BridgeTexts

}  // namespace velmora
