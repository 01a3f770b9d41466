# Application model basics: errors, print sizes and plans, image files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)

set(dir ${CMAKE_CURRENT_LIST_DIR}/AppModel)
add_library(velmora_appmodel STATIC
  ${dir}/AppError.cpp ${dir}/AppError.h
  ${dir}/HeifReader.cpp ${dir}/HeifReader.h
  ${dir}/ImageAnalysis.cpp ${dir}/ImageAnalysis.h
  ${dir}/ImageFile.h ${dir}/ImageFileIO.cpp ${dir}/ImageFileNaming.cpp
  ${dir}/Limits.cpp ${dir}/Limits.h
  ${dir}/Options.cpp ${dir}/Options.h
  ${dir}/PrintPlan.cpp ${dir}/PrintPlan.h
  ${dir}/PrintPreset.cpp ${dir}/PrintPreset.h
  ${dir}/Purpose.cpp ${dir}/Purpose.h
  ${dir}/Texts.h
  ${dir}/UpscalePlan.cpp ${dir}/UpscalePlan.h)
unset(dir)
target_include_directories(velmora_appmodel PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(velmora_appmodel PUBLIC velmora_platform Qt6::Core Qt6::Gui
  PRIVATE PkgConfig::LIBHEIF)
target_link_libraries(velmora_core INTERFACE velmora_appmodel)
