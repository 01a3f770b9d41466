# Basics of the application: errors, options, print sizes and plans, image
# files and output naming (text drawn into pictures comes from velmora_text).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(BASICS_LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)

set(_basics ${CMAKE_CURRENT_LIST_DIR}/Basics)
add_library(velmora_basics STATIC
  ${_basics}/AppError.cpp ${_basics}/AppError.h
  ${_basics}/CmykFile.cpp ${_basics}/CmykFile.h
  ${_basics}/CutShort.cpp ${_basics}/CutShort.h
  ${_basics}/ExifOrientation.cpp ${_basics}/ExifOrientation.h
  ${_basics}/HeifReader.cpp ${_basics}/HeifReader.h
  ${_basics}/ImageAnalysis.cpp ${_basics}/ImageAnalysis.h
  ${_basics}/ImageFile.h ${_basics}/ImageFileIO.cpp ${_basics}/ImageFileNaming.cpp ${_basics}/ImageFileText.cpp
  ${_basics}/JpegReader.cpp ${_basics}/JpegReader.h
  ${_basics}/Limits.cpp ${_basics}/Limits.h
  ${_basics}/Options.cpp ${_basics}/Options.h
  ${_basics}/PrintPlan.cpp ${_basics}/PrintPlan.h
  ${_basics}/PrintPreset.cpp ${_basics}/PrintPreset.h
  ${_basics}/Purpose.cpp ${_basics}/Purpose.h
  ${_basics}/ResultFiles.cpp ${_basics}/ResultFiles.h
  ${_basics}/Texts.h
  ${_basics}/UpscalePlan.cpp ${_basics}/UpscalePlan.h
  ${_basics}/WorkFolder.cpp ${_basics}/WorkFolder.h)
unset(_basics)
target_include_directories(velmora_basics PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_basics PUBLIC velmora_platform velmora_text Qt6::Core Qt6::Gui
  PRIVATE PkgConfig::LIBHEIF PkgConfig::BASICS_LIBJPEG)
