# Background remover: lifts the subjects of a picture onto transparency.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
add_library(velmora_cutout STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/BackgroundRemover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/BackgroundRemover.h
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/BorderBackgroundModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/BorderBackgroundModel.h
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/GuidedFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/GuidedFilter.h
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/SubjectMask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundRemover/SubjectMask.h)
target_include_directories(velmora_cutout PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(velmora_cutout SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(velmora_cutout PUBLIC velmora_basics velmora_platform Qt6::Core Qt6::Gui
  PRIVATE opencv_core opencv_imgproc)
