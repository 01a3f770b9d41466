# Platform layer: Qt and the operating system only. Bitmaps, the bundle of
# resources next to the executable, cancellation, child processes and PDF
# writing; the desktop services the model uses (notifications, revealing a
# file, the bell, preferences, undo, the delete-key monitor). Its failures are
# PlatformError.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(PLATFORM_CODECS REQUIRED IMPORTED_TARGET libpng libdeflate libjpeg)
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(TIFF REQUIRED)

set(_platform ${CMAKE_CURRENT_LIST_DIR}/platform)
add_library(velmora_platform STATIC
  ${_platform}/ApplicationKeyMonitor.cpp ${_platform}/KeyMonitor.h
  ${_platform}/Bell.h ${_platform}/SystemBell.cpp
  ${_platform}/Bitmap.cpp ${_platform}/Bitmap.h
  ${_platform}/Bundle.cpp ${_platform}/Bundle.h
  ${_platform}/Cancellation.h
  ${_platform}/ChildProcess.cpp ${_platform}/ChildProcess.h
  ${_platform}/DesktopBus.cpp ${_platform}/DesktopBus.h
  ${_platform}/DesktopFileRevealer.cpp ${_platform}/FileRevealer.h
  ${_platform}/DesktopNotifier.cpp ${_platform}/Notifier.h
  ${_platform}/GraphicsDevice.cpp ${_platform}/GraphicsDevice.h
  ${_platform}/HeapPolicy.cpp ${_platform}/HeapPolicy.h
  ${_platform}/ImageHeader.cpp ${_platform}/ImageHeader.h
  ${_platform}/PlatformError.h
  ${_platform}/PngReader.cpp ${_platform}/PngReader.h
  ${_platform}/PngWriter.cpp ${_platform}/PngWriter.h
  ${_platform}/Preferences.h ${_platform}/SettingsPreferences.cpp
  ${_platform}/ResultFile.cpp ${_platform}/ResultFile.h
  ${_platform}/SystemErrorText.cpp ${_platform}/SystemErrorText.h ${_platform}/Texts.h
  ${_platform}/SingleInstance.cpp ${_platform}/SingleInstance.h
  ${_platform}/StopSignals.cpp ${_platform}/StopSignals.h
  ${_platform}/UndoManager.cpp ${_platform}/UndoManager.h
  ${_platform}/WorkerThreads.cpp ${_platform}/WorkerThreads.h
  ${_platform}/pdf/CmykPicture.cpp ${_platform}/pdf/CmykPicture.h
  ${_platform}/pdf/CmykTiff.cpp ${_platform}/pdf/CmykTiff.h
  ${_platform}/pdf/Flate.cpp ${_platform}/pdf/Flate.h
  ${_platform}/pdf/IccDescription.cpp ${_platform}/pdf/IccDescription.h
  ${_platform}/pdf/LzwStrips.cpp ${_platform}/pdf/LzwStrips.h
  ${_platform}/pdf/PdfColours.cpp ${_platform}/pdf/PdfColours.h
  ${_platform}/pdf/PdfDocument.cpp ${_platform}/pdf/PdfDocument.h
  ${_platform}/pdf/PdfImages.cpp ${_platform}/pdf/PdfImages.h
  ${_platform}/pdf/PdfPrintCondition.cpp ${_platform}/pdf/PdfPrintCondition.h
  ${_platform}/pdf/PdfUpdate.cpp ${_platform}/pdf/PdfUpdate.h
  ${_platform}/pdf/PdfX4.cpp ${_platform}/pdf/PdfX4.h
  ${_platform}/pdf/PdfXmp.cpp ${_platform}/pdf/PdfXmp.h)
unset(_platform)
target_include_directories(velmora_platform PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(velmora_platform PROPERTIES AUTOMOC ON)
target_link_libraries(velmora_platform PUBLIC Qt6::Core Qt6::Gui
  PRIVATE Qt6::DBus PkgConfig::QPDF PkgConfig::XCB PkgConfig::PLATFORM_CODECS TIFF::TIFF)
# We use qpdf's std::shared_ptr interfaces only.
target_compile_definitions(velmora_platform PRIVATE POINTERHOLDER_TRANSITION=4)

# The installed bundle has the build tree's layout; each resource's owner
# installs its files into it, these rules make sure the folders exist.
foreach(folder bin bin/models Fonts Licenses)
  install(DIRECTORY DESTINATION "${VELMORA_INSTALL_DIR}/${folder}")
endforeach()
