/*
 * Gathers the Korean texts the model shows as inline constants, one instance per program, which
 * other code joins with numbers and ids instead of formatting. Prefix, Middle and Suffix parts go
 * around a value: PrintPlan::shortWarning puts the effective dpi between planShortPrefix and
 * planShortSuffix, Purpose::help puts the preset name and dpi around printHelpMiddle and
 * printHelpSuffix, and UpscalePlan builds its refusal from the upscaleTooBig and upscaleAlready
 * parts. Leading and trailing spaces in these parts are what separate the joined pieces.
 */
#pragma once

#include <QString>

namespace velmora {

// Every text of the application model that the user sees, in one place.
namespace BasicsTexts {

// Errors
inline const QString toolMissingSuffix = QStringLiteral(" 실행 파일을 찾을 수 없어요.");
// Appended directly to a tool's name, like toolMissingSuffix, so it begins with a space.
inline const QString toolFailedSuffix = QStringLiteral(" 처리 중 문제가 생겼어요.");
inline const QString cannotOpen = QStringLiteral("이미지를 열 수 없어요.");
inline const QString cannotSave = QStringLiteral("파일을 저장할 수 없어요.");
inline const QString noSubject = QStringLiteral("배경과 구분되는 피사체를 찾지 못했어요.");
// Why a shared working folder is not used
inline const QString notOwnFolder = QStringLiteral("다른 사용자의 폴더");

// Print sizes
inline const QString presetBannerID = QStringLiteral("배너");
// The sizes in these names repeat the millimetres in PrintPreset::all(); both must change
// together.
inline const QString presetA4Name = QStringLiteral("A4 (210×297mm)");
inline const QString presetA3Name = QStringLiteral("A3 (297×420mm)");
inline const QString presetA2Name = QStringLiteral("A2 (420×594mm)");
inline const QString presetA1Name = QStringLiteral("A1 (594×841mm)");
inline const QString presetBannerName = QStringLiteral("배너 (600×1800mm)");

// Purposes: action titles and help texts
inline const QString printActionSuffix = QStringLiteral(" 인쇄용 만들기");
inline const QString printHelpMiddle = QStringLiteral(" 인쇄용 · ");
// Follows the dpi number with no space, so it begins with the unit.
inline const QString printHelpSuffix = QStringLiteral("dpi. 필요하면 AI 업스케일을 자동으로 해요.");
// Follows the factor directly in Purpose::actionTitle.
inline const QString enlargeActionSuffix = QStringLiteral("배로 키우기");
inline const QString enlargeHelpPrefix = QStringLiteral("AI로 가로·세로 ");
inline const QString enlargeHelpSuffix = QStringLiteral("배 키워요.");
inline const QString cutoutAction = QStringLiteral("배경 지우기");
inline const QString cutoutHelp = QStringLiteral("배경을 지워 투명 PNG로 저장해요.");
inline const QString vectorAction = QStringLiteral("SVG로 변환");
inline const QString vectorHelp = QStringLiteral("로고·아이콘을 벡터(SVG)로 바꿔요. 간판·커팅·스티커용.");

// Options
inline const QString fitFill = QStringLiteral("꽉 채우기");
inline const QString fitFit = QStringLiteral("전체 보이기");
// Each format has a menu text with a hint after the dot and, below, a short bare name.
inline const QString formatPngMenu = QStringLiteral("PNG (RGB) · 온라인 인쇄·미리캔버스");
inline const QString formatCmykTiffMenu = QStringLiteral("CMYK TIFF · 인쇄소 제출용");
inline const QString formatCmykJpegMenu = QStringLiteral("CMYK JPEG · 용량 작게");
inline const QString formatPngShort = QStringLiteral("PNG");
inline const QString formatCmykTiffShort = QStringLiteral("CMYK TIFF");
inline const QString formatCmykJpegShort = QStringLiteral("CMYK JPEG");
inline const QString vectorColorColor = QStringLiteral("컬러");
inline const QString vectorColorBw = QStringLiteral("흑백");
inline const QString vectorDetailSimple = QStringLiteral("단순");
inline const QString vectorDetailNormal = QStringLiteral("보통");
inline const QString vectorDetailFine = QStringLiteral("세밀");

// Print plan status
inline const QString planUpscaleIncluded = QStringLiteral(" · AI 업스케일 포함");
// Both plan texts begin with a separator because status() appends them right after "dpi".
inline const QString planNoUpscale = QStringLiteral(" · 업스케일 필요 없음");
inline const QString planShortPrefix = QStringLiteral("원본이 작아 약 ");
inline const QString planShortSuffix = QStringLiteral("dpi로 나와요. 한 단계 작은 크기를 권장해요.");

// Enlargement plan
inline const QString upscaleResultPrefix = QStringLiteral("결과 ");
inline const QString upscaleTooBigMiddle = QStringLiteral("배는 너무 커요 (");
inline const QString upscaleTooBigEnd = QStringLiteral("px).");
// Starts with a space because it comes straight after upscaleTooBigEnd; the preset id sits between
// it and the suffix.
inline const QString upscaleAlreadyPrefix = QStringLiteral(" 이미 ");
inline const QString upscaleAlreadySuffix = QStringLiteral("까지 그대로 인쇄할 수 있어요.");

}  // namespace BasicsTexts

}  // namespace velmora
