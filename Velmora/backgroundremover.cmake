# Background remover: lifts the subjects of a picture onto transparency with
# the learned model run by bin/velmora-subject.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
set(dir ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover)
add_library(velmora_cutout STATIC
  ${dir}/BackgroundRemover.cpp ${dir}/BackgroundRemover.h
  ${dir}/EnclosedParts.cpp ${dir}/EnclosedParts.h
  ${dir}/ForegroundColours.cpp ${dir}/ForegroundColours.h
  ${dir}/GuidedFilter.cpp ${dir}/GuidedFilter.h
  ${dir}/MaskRefinement.cpp ${dir}/MaskRefinement.h
  ${dir}/SubjectModel.cpp ${dir}/SubjectModel.h
  ${dir}/SubjectPresence.cpp ${dir}/SubjectPresence.h
  ${dir}/Texts.h)
unset(dir)
target_include_directories(velmora_cutout PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(velmora_cutout SYSTEM PUBLIC ${OpenCV_INCLUDE_DIRS})
target_link_libraries(velmora_cutout PUBLIC velmora_basics velmora_platform velmora_tools Qt6::Core Qt6::Gui
  opencv_core PRIVATE opencv_imgproc)
# The model program belongs in the bundle whenever the remover is built.
if(TARGET velmora-subject)
  add_dependencies(velmora_cutout velmora-subject)
endif()
