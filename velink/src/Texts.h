#pragma once
// Every text velink's command line shows. The application matches some of
// them, so they are spelled exactly. The image files' and the engine's own
// (English) details follow some of them after the colon.

#include <string>
#include <string_view>

namespace velink::texts {

inline constexpr std::string_view kErrorPrefix = "오류: ";

inline constexpr std::string_view kNoCommand = "명령이 없습니다 (cmyk | proof | check-profile)";
inline constexpr std::string_view kNoInput = "입력 파일이 없습니다";
inline constexpr std::string_view kValueNeededAfter = " 다음에 값이 필요합니다";
inline constexpr std::string_view kDpiNotNumber = "dpi는 숫자";
inline constexpr std::string_view kThresholdNotNumber = "threshold는 숫자";
inline constexpr std::string_view kQualityRange = "quality는 1~100";
inline constexpr std::string_view kIntentNames = "intent는 perceptual | relative | saturation | absolute";
inline constexpr std::string_view kUnknownArgument = "알 수 없는 인자: ";
inline constexpr std::string_view kUnknownCommand = "알 수 없는 명령: ";
inline constexpr std::string_view kNoOutput = "출력 파일이 없습니다";
inline constexpr std::string_view kOutputIsInput = "출력 파일이 입력 파일과 같습니다: ";
inline constexpr std::string_view kMaskIsOutput = "마스크 파일이 결과 파일과 같습니다: ";
inline constexpr std::string_view kCannotReadProfile = "프로필을 읽을 수 없습니다: ";
inline constexpr std::string_view kNotIcc = "ICC 프로필이 아닙니다: ";
inline constexpr std::string_view kNotCmyk = "CMYK 프로필이 아닙니다 (인쇄소에서 받은 CMYK용 .icc 파일을 쓰세요)";
inline constexpr std::string_view kConversionSetupFailed = "색 변환 준비 실패: ";
inline constexpr std::string_view kPreviewSetupFailed = "미리보기 준비 실패: ";
inline constexpr std::string_view kGamutSetupFailed = "색역 검사 준비 실패: ";
inline constexpr std::string_view kCannotReadInput = "입력을 읽을 수 없습니다: ";
inline constexpr std::string_view kCannotOpenImage = "이미지를 열 수 없습니다: ";
inline constexpr std::string_view kOnly8BitRgb = "8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)";
inline constexpr std::string_view kCannotSave = "저장할 수 없습니다: ";

// Not part of the application's contract; shown only to someone typing.
inline constexpr std::string_view kArgumentNotUtf8 = "인자가 올바른 UTF-8이 아닙니다";
inline constexpr std::string_view kOutOfMemory = "메모리가 부족합니다";

// What `velink --help` prints: the commands, their files, options and lines.
inline constexpr std::string_view kUsage =
    "사용법: velink 명령 입력 [출력] [옵션]\n"
    "\n"
    "명령:\n"
    "  cmyk 입력 출력(.tif|.jpg)   8비트 RGB/RGBA 이미지를 CMYK TIFF 또는 JPEG로 (프로필 포함)\n"
    "                              성공: ok 너비x높이 cmyk\n"
    "  proof 입력 출력.png         인쇄 색 미리보기 PNG와 색역 밖 비율 (--mask로 마스크 PNG)\n"
    "                              성공: ok gamut_out_percent=비율\n"
    "  srgb 입력 출력.png          어떤 이미지든 포함된 프로필대로 8비트 sRGB PNG로 (투명도 유지;\n"
    "                              프로필 없는 CMYK는 내장 Coated CMYK, 상대 색도계 + 블랙 포인트 보정)\n"
    "                              성공: ok 너비x높이 srgb\n"
    "  check-profile 프로필.icc    CMYK 출력 프로필인지 확인\n"
    "                              성공: ok channels=채널 수\n"
    "\n"
    "옵션:\n"
    "  --profile 파일.icc    CMYK 프린터 프로필 (기본: 내장 Coated CMYK)\n"
    "  --intent 의도         perceptual | relative | saturation | absolute (기본 relative)\n"
    "  --quality 숫자        JPEG 품질 1~100 (기본 95)\n"
    "  --dpi 숫자            파일에 적을 해상도\n"
    "  --threshold 숫자      색역 밖으로 셀 색차 (기본 4.0)\n"
    "  --mask 파일.png       색역 밖 픽셀을 표시한 마스크 PNG\n"
    "\n"
    "실패하면 표준 오류에 \"오류: …\" 한 줄을 쓰고 상태 1로 끝납니다.\n";

// A text followed by what it introduces (a value, a detail).
inline std::string joined(std::string_view text, std::string_view detail) {
    std::string line(text);
    line.append(detail);
    return line;
}

}  // namespace velink::texts
