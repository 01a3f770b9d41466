/*
 * Keeps the user-visible Korean strings of the text layer as plain C strings, grouped by use:
 * alignment choices, block roles, effects, font menu entries, alignment actions with their help
 * texts, and defaults for new content.
 */
#pragma once

namespace velmora {

// Every text of the text layer that the user sees, in one place.
namespace TextLayerTexts {

// These share their words with actionLeftLabel, actionCenterXLabel and actionRightLabel but are
// separate constants, so changing one leaves the other as it was.
inline constexpr const char* alignLeading = "왼쪽";
inline constexpr const char* alignCenter = "가운데";
inline constexpr const char* alignTrailing = "오른쪽";

inline constexpr const char* roleTitle = "제목";
inline constexpr const char* roleSubtitle = "부제";
inline constexpr const char* rolePrice = "가격";
inline constexpr const char* roleBody = "본문";

inline constexpr const char* effectShadow = "그림자";
inline constexpr const char* effectOutline = "외곽선";
inline constexpr const char* effectPlain = "없음";

// Each entry is a font name followed by a short hint in parentheses, except fontNanumPen, which
// has no hint.
inline constexpr const char* fontBlackHan = "블랙한산스 (굵은 제목)";
inline constexpr const char* fontDoHyeon = "도현 (간판체)";
inline constexpr const char* fontJua = "주아 (동글동글)";
inline constexpr const char* fontNanumGothic = "나눔고딕 (깔끔)";
inline constexpr const char* fontNanumMyeongjo = "나눔명조 (고급)";
inline constexpr const char* fontNanumPen = "나눔손글씨 펜";

// Each action has a short label and a longer help text.
inline constexpr const char* actionLeftLabel = "왼쪽";
inline constexpr const char* actionLeftHelp = "왼쪽 맞춤 (시작선 맞추기)";
inline constexpr const char* actionCenterXLabel = "가운데";
inline constexpr const char* actionCenterXHelp = "가운데 맞춤";
inline constexpr const char* actionRightLabel = "오른쪽";
inline constexpr const char* actionRightHelp = "오른쪽 맞춤 (끝선 맞추기)";
inline constexpr const char* actionDistributeVLabel = "간격 같게";
inline constexpr const char* actionDistributeVHelp = "세로 간격 같게";
inline constexpr const char* actionPaperCenterLabel = "용지 가운데";
inline constexpr const char* actionPaperCenterHelp = "용지 가운데로";

// newPriceText and newLineText are starting texts; summarySeparator carries its own spaces around
// the dot.
inline constexpr const char* newPriceText = "0,000원";
inline constexpr const char* newLineText = "새 문구";
inline constexpr const char* emptySummary = "(빈 문구)";
inline constexpr const char* summarySeparator = " · ";

}  // namespace TextLayerTexts

}  // namespace velmora
