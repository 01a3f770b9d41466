/*
 * Holds the user-visible strings of the window as inline constants, grouped by view. Several are
 * fragments that callers join around numbers: the item size label is prefix, percent, middle,
 * height and suffix, and the block size label is prefix, millimetres count and the millimetres
 * unit.
 */
#pragma once

#include <QString>

namespace velmora {

// Every text of the window that the user sees, in one place.
namespace WindowTexts {

// windowTitle shows this alone when there is no subtitle and after " — " otherwise.
inline const QString appName = QStringLiteral("Velmora");
inline const QString aboutTitle = QStringLiteral("Velmora 정보");
inline const QString openMenu = QStringLiteral("열기…");

// Paper preview
inline const QString realSize = QStringLiteral(" · 실제 크기 ");
inline const QString overflowLegend = QStringLiteral("흐린 부분은 비율이 달라 잘려요 — 끌어서 위치 조정");
inline const QString trimLegend = QStringLiteral("점선 = 재단선 (바깥 1.5mm는 인쇄 후 잘림)");
inline const QString sizeMapHelpPrefix = QStringLiteral("실제 크기 비교: ");
inline const QString sizeMapHelpSuffix = QStringLiteral(". 채워진 칸이 지금 고른 크기예요.");
inline const QString bannerRowId = QStringLiteral("배너");

// Compare view
inline const QString original = QStringLiteral("원본");
inline const QString result = QStringLiteral("결과");
inline const QString zoomSuffix = QStringLiteral("배 확대 · 끌어서 이동 · 더블클릭으로 원래대로");
inline const QString compareHelp =
    QStringLiteral("가운데 선을 끌어 원본과 결과를 비교 · 더블클릭하면 그 부분을 확대 · 확대 중엔 끌어서 이동");

// Proof bar
inline const QString proofComputing = QStringLiteral("인쇄 색 계산 중…");
inline const QString proofAllPrintable = QStringLiteral("모든 색이 인쇄 가능한 범위예요");
// ProofLine fills %1 with QString::arg. The percent sign after it is not followed by a digit, so
// it stays literal.
inline const QString proofShare = QStringLiteral("인쇄로 표현하기 어려운 색 %1% · 분홍색 부분은 조금 탁하게 나와요");

// Chips and options
inline const QString enlargeChipSuffix = QStringLiteral("배");
inline const QString cutoutChip = QStringLiteral("누끼");
inline const QString vectorChip = QStringLiteral("SVG");
inline const QString addText = QStringLiteral("문구 넣기");
inline const QString textCountPrefix = QStringLiteral("문구 ");
inline const QString outputPrefix = QStringLiteral("출력: ");
inline const QString bleedSuffix = QStringLiteral(" · 재단 여백");

// Text panel and overlay
inline const QString overlayHelp =
    QStringLiteral("끌어서 옮기기 · Ctrl 클릭으로 여러 개 선택 · ⌫ 키로 지우기 (Ctrl+Z 되돌리기)");
// Followed by titleMM's whole-millimetre count and then millimetres.
inline const QString blockSizePrefix = QStringLiteral("묶음 크기 · 제목 글자 높이 약 ");
inline const QString millimetres = QStringLiteral("mm");
// Followed by the truncated percent, itemSizeMiddle, the rounded height and itemSizeSuffix.
inline const QString itemSizePrefix = QStringLiteral("크기 · 제목의 ");
inline const QString itemSizeMiddle = QStringLiteral("% (약 ");
inline const QString itemSizeSuffix = QStringLiteral("mm)");
inline const QString selectedLinePrefix = QStringLiteral("선택한 줄 · ");
inline const QString alignCountSuffix = QStringLiteral("개 묶음 맞추기");

// Edit menu: the action's name follows the verb.
inline const QString undo = QStringLiteral("실행 취소");
inline const QString redo = QStringLiteral("실행 복귀");

// About window
inline const QString licenceMissing = QStringLiteral("라이선스 파일을 찾을 수 없어요.");
inline const QString versionPrefix = QStringLiteral("버전 ");

}  // namespace WindowTexts

}  // namespace velmora
