/*
 * Holds every user-visible string of the application model as inline constants, so each
 * translation unit shares one definition of each string. Constants named Prefix, Middle or Suffix
 * are not sentences on their own: a number, size or name is placed between them. Strings with
 * %1-style placeholders are meant for QString::arg.
 */
#pragma once

#include <QString>

namespace velmora {

// Every text of the application model that the user sees, in one place.
namespace ModelTexts {

// Job steps
inline const QString preparing = QStringLiteral("준비 중");
inline const QString upscaling = QStringLiteral("AI 업스케일 중");
// Starts with a space so that it can follow a size name directly and read as one step.
inline const QString fittingSuffix = QStringLiteral(" 크기로 맞추는 중");
inline const QString addingText = QStringLiteral("문구 넣는 중");
inline const QString convertingToCmyk = QStringLiteral("CMYK로 변환 중");
inline const QString adjustingSize = QStringLiteral("크기 맞추는 중");
inline const QString saving = QStringLiteral("저장 중");
inline const QString convertingToSvg = QStringLiteral("SVG로 변환 중");
// Time left of a long step, and a progress line with it: step, per cent,
// time left ("AI 업스케일 중 40% · 약 1분 남음").
inline const QString minutesLeft = QStringLiteral("약 %1분 남음");
// %1 is a whole count of seconds, as minutesLeft's is of minutes.
inline const QString secondsLeft = QStringLiteral("약 %1초 남음");
// In "%2%" the second percent sign stays literal, so 40 becomes "40%".
inline const QString progressWithTimeLeft = QStringLiteral("%1 %2% · %3");

// End of a job
inline const QString savedTitle = QStringLiteral("저장 완료");
inline const QString failedTitle = QStringLiteral("처리하지 못했어요");

// Status line
inline const QString findingBackground = QStringLiteral("배경을 찾는 중…");
// Ends in a separator and a space, so the status text that follows joins on directly.
inline const QString cutoutStatusPrefix = QStringLiteral("투명 배경 PNG · ");
inline const QString vectorLooksLikePhoto =
    QStringLiteral("사진으로 보여요. SVG는 로고·아이콘용이에요 — 인쇄용(A4 등)을 추천해요.");
inline const QString vectorSuits = QStringLiteral("로고·아이콘에 잘 맞는 이미지예요.");
inline const QString builtinProfileName = QStringLiteral("기본 (Coated CMYK)");

// Results
inline const QString cutoutMarker = QStringLiteral("_누끼");
// The scale factor goes between this prefix and timesSourceSuffix.
inline const QString timesSourcePrefix = QStringLiteral("원본의 ");
inline const QString timesSourceSuffix = QStringLiteral("배");
inline const QString transparentBackground = QStringLiteral("투명 배경");
inline const QString transparentPng = QStringLiteral("투명 배경 PNG");
// The piece count goes before svgSummaryMiddle, and further summary text follows it.
inline const QString svgSummaryPrefix = QStringLiteral("SVG · 조각 ");
inline const QString svgSummaryMiddle = QStringLiteral("개 · ");
// The piece count goes between this and svgTooManySuffix.
inline const QString svgTooManyPrefix = QStringLiteral("조각이 ");
inline const QString svgTooManySuffix =
    QStringLiteral("개로 너무 많아요. '단순'으로 다시 하거나, 사진이면 인쇄용을 쓰세요.");
inline const QString piecesPrefix = QStringLiteral("조각 ");
inline const QString piecesSuffix = QStringLiteral("개");
inline const QString svgEditable = QStringLiteral("일러스트레이터·Inkscape에서 수정 가능");
// A size follows, with centimetres appended; afterTrimPrefix is used the same way.
inline const QString withBleedPrefix = QStringLiteral("여백 포함 ");
inline const QString afterTrimPrefix = QStringLiteral("인쇄 후 ");
inline const QString centimetres = QStringLiteral("cm");
inline const QString plusPdf = QStringLiteral("+ PDF");

// Printer profile
inline const QString chooseProfileMessage = QStringLiteral("인쇄소에서 받은 CMYK 색 프로필(.icc, .icm)을 골라 주세요");
inline const QString unusableProfile = QStringLiteral("이 파일은 쓸 수 없어요");

// Text presets and undo
inline const QString presetTitle = QStringLiteral("냉면 출시");
inline const QString presetPrice = QStringLiteral("9,900원");
inline const QString presetSubtitle = QStringLiteral("여름 한정 메뉴");
inline const QString presetEnterText = QStringLiteral("문구를 입력하세요");
inline const QString presetBottom = QStringLiteral("매장 이름 · 010-0000-0000");
inline const QString deleteOneText = QStringLiteral("문구 삭제");
// Used with a count when several texts are deleted; deleteOneText covers a single one.
inline const QString deleteTextsPrefix = QStringLiteral("문구 ");
inline const QString deleteTextsSuffix = QStringLiteral("개 삭제");

}  // namespace ModelTexts

}  // namespace velmora
