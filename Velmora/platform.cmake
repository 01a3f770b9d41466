# Platform layer: Qt and the operating system only. Bitmaps, the bundle of
# resources next to the executable, cancellation, child processes and PDF
# writing. Its failures are PlatformError.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
find_package(TIFF REQUIRED)

set(_platform ${CMAKE_CURRENT_LIST_DIR}/platform)
add_library(velmora_platform STATIC
  ${_platform}/Bitmap.cpp ${_platform}/Bitmap.h
  ${_platform}/Bundle.cpp ${_platform}/Bundle.h
  ${_platform}/Cancellation.h
  ${_platform}/ChildProcess.cpp ${_platform}/ChildProcess.h
  ${_platform}/PlatformError.h
  ${_platform}/ResultFile.cpp ${_platform}/ResultFile.h
  ${_platform}/WorkerThreads.cpp ${_platform}/WorkerThreads.h
  ${_platform}/pdf/CmykPicture.cpp ${_platform}/pdf/CmykPicture.h
  ${_platform}/pdf/CmykTiff.cpp ${_platform}/pdf/CmykTiff.h
  ${_platform}/pdf/PdfDocument.cpp ${_platform}/pdf/PdfDocument.h
  ${_platform}/pdf/PdfImages.cpp ${_platform}/pdf/PdfImages.h)
unset(_platform)
target_include_directories(velmora_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_platform PUBLIC Qt6::Core Qt6::Gui PRIVATE PkgConfig::QPDF TIFF::TIFF)
# We use qpdf's std::shared_ptr interfaces only.
target_compile_definitions(velmora_platform PRIVATE POINTERHOLDER_TRANSITION=4)

# The installed bundle has the build tree's layout; each resource's owner
# installs its files into it, these rules make sure the folders exist.
foreach(folder bin bin/models Fonts Licenses)
  install(DIRECTORY DESTINATION "${VELMORA_INSTALL_DIR}/${folder}")
endforeach()
