# Platform layer of the application: bitmaps, the bundle of resources next to
# the executable, cancellation.
add_library(velmora_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/platform/Bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/Bitmap.h
  ${CMAKE_CURRENT_LIST_DIR}/platform/Bundle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/Bundle.h
  ${CMAKE_CURRENT_LIST_DIR}/platform/Cancellation.h)
target_include_directories(velmora_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(velmora_platform PUBLIC Qt6::Core Qt6::Gui)
target_link_libraries(velmora_core INTERFACE velmora_platform)

# The installed bundle has the build tree's layout; each resource's owner
# installs its files into it, these rules make sure the folders exist.
foreach(folder bin bin/models Fonts Licenses)
  install(DIRECTORY DESTINATION "${VELMORA_INSTALL_DIR}/${folder}")
endforeach()
