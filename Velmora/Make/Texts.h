/*
 * Holds every text velmora-make shows its user as inline QString constants, shared by the argument
 * parser, the run and main. Error lines are built as errorPrefix, then one of the message texts,
 * then the offending value, so most message texts end with a colon and a space ready for that
 * value.
 */
#pragma once

#include <QString>

namespace velmora {

// Every text of velmora-make that the user sees, in one place.
namespace MakeTexts {

// MakeRun and main put this before every error line, ahead of the file name or the usage message.
inline const QString errorPrefix = QStringLiteral("오류: ");
inline const QString unknownOption = QStringLiteral("알 수 없는 옵션입니다: ");
inline const QString missingValue = QStringLiteral("값이 필요합니다: ");
inline const QString badValue = QStringLiteral("쓸 수 없는 값입니다: ");
// Names all four purpose options, so it has to follow any change to them.
inline const QString twoPurposes =
    QStringLiteral("만들 것은 하나만 고를 수 있습니다 (--print, --enlarge, --cutout, --svg)");
inline const QString noFiles = QStringLiteral("이미지 파일을 하나 이상 주세요 (--help로 사용법 보기)");
inline const QString missingFile = QStringLiteral("파일이 없습니다: ");
inline const QString notAFolder = QStringLiteral("폴더가 아닙니다: ");
inline const QString unreadableText = QStringLiteral("문구 파일을 읽을 수 없습니다: ");
// Followed by the description of the exception ColorTool::checkProfile threw.
inline const QString unusableProfile = QStringLiteral("이 파일은 쓸 수 없어요: ");
// %1 is filled with the hard-to-print share to one decimal, e.g. 12.345 gives "12.3"; the % after
// it stays literal.
inline const QString proofShare = QStringLiteral("인쇄로 표현하기 어려운 색 %1%");
// Follows the whole per cent in a progress line without time left, as in "42%".
inline const QString progressSuffix = QStringLiteral("%");

// The exit codes it names are those main returns: 0 when every file succeeds, 1 when any fails, 2
// for bad options; a stop signal gives StopSignals::exitStatus instead.
inline const QString help =
    QStringLiteral("사용법: velmora-make [옵션] 파일...\n"
                   "Velmora 창과 같은 작업을 창 없이 합니다. 결과는 원본 옆에 저장됩니다.\n"
                   "\n"
                   "만들 것 (하나, 기본은 --print A4):\n"
                   "  --print A4|A3|A2|A1|banner   인쇄용 (banner는 \"배너\"로도 씁니다)\n"
                   "  --enlarge 2|4                AI로 2배 또는 4배 키우기\n"
                   "  --cutout                     배경 지우기 (투명 PNG)\n"
                   "  --svg                        SVG로 변환\n"
                   "\n"
                   "인쇄용 옵션:\n"
                   "  --landscape, --portrait      용지 방향 (기본: 그림에 맞춤)\n"
                   "  --fit fill|fit               꽉 채우기 또는 전체 보이기 (기본 fill)\n"
                   "  --focus X,Y                  꽉 채울 때 남길 곳, 0~1 (기본 0.5,0.5)\n"
                   "  --no-bleed                   재단 여백 없이\n"
                   "  --format png|tiff|jpeg       PNG, CMYK TIFF, CMYK JPEG (기본 png)\n"
                   "  --profile FILE.icc           인쇄소의 CMYK 색 프로필 (기본: Coated CMYK)\n"
                   "  --text BLOCKS.json           문구 블록 (JSON 배열)\n"
                   "  --text-preset NAME           titlePrice, titleSubPrice, title, bottom (여러 번 가능)\n"
                   "  --pdf                        문구가 없어도 인쇄소용 PDF(PDF/X-4)도 함께 저장\n"
                   "  --proof                      인쇄로 표현하기 어려운 색의 비율도 알려 주기\n"
                   "\n"
                   "그 밖의 옵션:\n"
                   "  --remove-background          배경을 지운 그림으로 만들기 (인쇄용, 키우기)\n"
                   "  --color, --bw                SVG 컬러 또는 흑백 (기본 컬러)\n"
                   "  --detail simple|normal|fine  SVG 세밀도 (기본 normal)\n"
                   "  --out DIR                    결과를 이 폴더에 저장\n"
                   "  --help                       이 도움말\n"
                   "\n"
                   "파일마다 결과 파일과 요약을 한 줄로 알려 줍니다. 모든 파일이 성공하면 0으로,\n"
                   "하나라도 실패하면 1로, 옵션이 잘못되면 2로 끝납니다.\n");

}  // namespace MakeTexts

}  // namespace velmora
