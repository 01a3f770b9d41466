#pragma once
// Messages of the image input and file output, exactly as the user sees them
// after "오류: ".

#include <string_view>

namespace codecs::texts {

inline constexpr std::string_view kCannotReadInput = "입력을 읽을 수 없습니다: ";
inline constexpr std::string_view kCannotOpenImage = "이미지를 열 수 없습니다: ";
inline constexpr std::string_view kOnly8BitRgb = "8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)";
inline constexpr std::string_view kCannotSave = "저장할 수 없습니다: ";

}  // namespace codecs::texts
