# Application model basics: errors, print sizes and plans, image files.
add_library(velmora_appmodel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AppModel/AppError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppModel/AppError.h
  ${CMAKE_CURRENT_LIST_DIR}/AppModel/Texts.h)
target_include_directories(velmora_appmodel PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_appmodel PUBLIC velmora_platform Qt6::Core Qt6::Gui)
target_link_libraries(velmora_core INTERFACE velmora_appmodel)
