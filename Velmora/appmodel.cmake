# Application model basics: errors, print sizes and plans, image files (text
# drawn into pictures comes from velmora_text).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)

set(_appmodel ${CMAKE_CURRENT_LIST_DIR}/AppModel)
add_library(velmora_appmodel STATIC
  ${_appmodel}/AppError.cpp ${_appmodel}/AppError.h
  ${_appmodel}/HeifReader.cpp ${_appmodel}/HeifReader.h
  ${_appmodel}/ImageAnalysis.cpp ${_appmodel}/ImageAnalysis.h
  ${_appmodel}/ImageFile.h ${_appmodel}/ImageFileIO.cpp ${_appmodel}/ImageFileNaming.cpp ${_appmodel}/ImageFileText.cpp
  ${_appmodel}/Limits.cpp ${_appmodel}/Limits.h
  ${_appmodel}/Options.cpp ${_appmodel}/Options.h
  ${_appmodel}/PrintPlan.cpp ${_appmodel}/PrintPlan.h
  ${_appmodel}/PrintPreset.cpp ${_appmodel}/PrintPreset.h
  ${_appmodel}/Purpose.cpp ${_appmodel}/Purpose.h
  ${_appmodel}/Texts.h
  ${_appmodel}/UpscalePlan.cpp ${_appmodel}/UpscalePlan.h
  ${_appmodel}/WorkFolder.cpp ${_appmodel}/WorkFolder.h)
unset(_appmodel)
target_include_directories(velmora_appmodel PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(velmora_appmodel PUBLIC velmora_platform velmora_text Qt6::Core Qt6::Gui
  PRIVATE PkgConfig::LIBHEIF)
target_link_libraries(velmora_core INTERFACE velmora_appmodel)
