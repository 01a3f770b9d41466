# The window: the QML views over the application model, the C++ items that
# draw what must match the print, and the Velmora executable in the bundle's
# root folder.
find_package(Qt6 REQUIRED COMPONENTS Quick Qml Svg)

set(_window ${CMAKE_CURRENT_LIST_DIR}/Window)
set(_window_qml
  AboutWindow BrandSymbol Chip CompareView DropZone FactPill LicenseSheet Main OptionsRow PaperPreview PrimaryButton
  ProgressCard ProofBar PurposePicker ResultCard ResultView RunRow SegmentedChoice StatusLine SymbolLabel Theme
  TextPanel BlockRow AlignBar BlockEditor ItemRow ItemStyleEditor ComeIn)
set(_window_qml_files)
foreach(name IN LISTS _window_qml)
  set(file ${_window}/qml/${name}.qml)
  # Flat in the module's folder, so the files see each other by name.
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name}.qml)
  list(APPEND _window_qml_files ${file})
endforeach()
set_source_files_properties(${_window}/qml/Theme.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

qt_add_library(velmora_window STATIC)
set_target_properties(velmora_window PROPERTIES AUTOMOC ON)
qt_add_qml_module(velmora_window
  URI Velmora.Window
  VERSION 1.0
  RESOURCE_PREFIX /qt/qml
  OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/qml/Velmora/Window
  QML_FILES ${_window_qml_files}
  SOURCES
    ${_window}/AboutCheck.cpp ${_window}/AboutCheck.h
    ${_window}/AboutInfo.cpp ${_window}/AboutInfo.h
    ${_window}/BlockMotions.cpp ${_window}/BlockMotions.h
    ${_window}/Checkerboard.cpp ${_window}/Checkerboard.h
    ${_window}/CheckerboardItem.cpp ${_window}/CheckerboardItem.h
    ${_window}/CompareState.cpp ${_window}/CompareState.h
    ${_window}/CompareViewItem.cpp ${_window}/CompareViewItem.h
    ${_window}/DiagnosticRun.cpp ${_window}/DiagnosticRun.h
    ${_window}/EditCommands.cpp ${_window}/EditCommands.h
    ${_window}/ElfNeeded.cpp ${_window}/ElfNeeded.h
    ${_window}/FileDrag.cpp ${_window}/FileDrag.h
    ${_window}/Motion.cpp ${_window}/Motion.h
    ${_window}/OpenSourceItem.cpp ${_window}/OpenSourceItem.h
    ${_window}/Palette.h
    ${_window}/PaperGeometry.cpp ${_window}/PaperGeometry.h
    ${_window}/PaperPreviewItem.cpp ${_window}/PaperPreviewItem.h
    ${_window}/PictureItem.cpp ${_window}/PictureItem.h
    ${_window}/SizeMap.cpp ${_window}/SizeMap.h
    ${_window}/SizeMapItem.cpp ${_window}/SizeMapItem.h
    ${_window}/SelfTest.cpp ${_window}/SelfTest.h
    ${_window}/Snapshot.cpp ${_window}/Snapshot.h
    ${_window}/SoftShadow.cpp ${_window}/SoftShadow.h
    ${_window}/StressRun.cpp ${_window}/StressRun.h
    ${_window}/SymbolIconItem.cpp ${_window}/SymbolIconItem.h
    ${_window}/SymbolIcons.cpp ${_window}/SymbolIcons.h
    ${_window}/TextOverlay.cpp ${_window}/TextOverlay.h
    ${_window}/TextPanelModel.cpp ${_window}/TextPanelModel.h
    ${_window}/Texts.h
    ${_window}/ViewTexts.cpp ${_window}/ViewTexts.h
    ${_window}/WindowApp.cpp ${_window}/WindowApp.h
    ${_window}/WindowDialogs.cpp ${_window}/WindowDialogs.h
    ${_window}/WindowModel.cpp ${_window}/WindowModel.h)
target_include_directories(velmora_window PUBLIC ${CMAKE_SOURCE_DIR})
# The generated type registration includes the item headers by file name.
target_include_directories(velmora_window PRIVATE ${_window})
target_link_libraries(velmora_window PUBLIC velmora_appmodel Qt6::Quick Qt6::Qml Qt6::Gui PRIVATE Qt6::Svg)

find_package(Git QUIET)
set(_build_id "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE _build_id OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
target_compile_definitions(velmora_window PRIVATE VELMORA_BUILD_ID="${_build_id}")

qt_add_executable(Velmora ${_window}/main.cpp)
target_link_libraries(Velmora PRIVATE velmora_window velmora_windowplugin Qt6::Svg)
target_compile_definitions(Velmora PRIVATE VELMORA_VERSION="${PROJECT_VERSION}")
set_target_properties(Velmora PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_BUNDLE_DIR}")
install(TARGETS Velmora RUNTIME DESTINATION "${VELMORA_INSTALL_DIR}")
foreach(dep velink vtracer velmora_fonts velmora_upscaler)
  if(TARGET ${dep})
    add_dependencies(Velmora ${dep})
  endif()
endforeach()

# The interface font: Nanum Gothic regular and bold beside the text layer's
# fonts (their licence is already in Fonts-OFL).
set(_ui_fonts_src "${VELMORA_NPM_DIR}/fonts/nanum-gothic/package")
set(_ui_fonts)
foreach(pair "400Regular/NanumGothic_400Regular.ttf|NanumGothic-Regular" "700Bold/NanumGothic_700Bold.ttf|NanumGothic-Bold")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 file)
  list(GET parts 1 name)
  if(EXISTS "${_ui_fonts_src}/${file}")
    set(dst "${VELMORA_BUNDLE_DIR}/Fonts/${name}.ttf")
    add_custom_command(OUTPUT "${dst}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_ui_fonts_src}/${file}" "${dst}"
      DEPENDS "${_ui_fonts_src}/${file}" VERBATIM)
    list(APPEND _ui_fonts "${dst}")
    install(FILES "${dst}" DESTINATION "${VELMORA_INSTALL_DIR}/Fonts")
  endif()
endforeach()
if(_ui_fonts)
  add_custom_target(velmora_ui_fonts ALL DEPENDS ${_ui_fonts})
  add_dependencies(Velmora velmora_ui_fonts)
endif()

# Licence texts of what the window lists in its About window: the Debian
# copyright files of the libraries it links, joined per row, and our own
# copies of the licences that come inside the upscaler binary.
function(velmora_bundle_licence name)
  set(out "${VELMORA_BUNDLE_DIR}/Licenses/${name}.txt")
  set(text "")
  foreach(package IN LISTS ARGN)
    set(copyright "/usr/share/doc/${package}/copyright")
    if(EXISTS "${copyright}")
      file(READ "${copyright}" part)
      string(APPEND text "==== ${package} ====\n\n${part}\n")
    endif()
  endforeach()
  if(text STREQUAL "")
    message(WARNING "No licence text found for ${name} (${ARGN})")
    return()
  endif()
  file(WRITE "${out}" "${text}")
  install(FILES "${out}" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses")
endfunction()
velmora_bundle_licence(Qt libqt6core6 libqt6qml6 libqt6svg6)
velmora_bundle_licence(OpenCV libopencv-core406)
velmora_bundle_licence(libheif libheif1)
velmora_bundle_licence(qpdf libqpdf29)
velmora_bundle_licence(oneTBB libtbb12)
velmora_bundle_licence(codecs libpng16-16 libjpeg62-turbo libtiff6 libwebp7 libgif7 zlib1g libdeflate0)
velmora_bundle_licence(side-formats libopenexr-3-1-30 libimath-3-1-29 libcfitsio10 libxpm4)
foreach(name Real-ESRGAN ncnn)
  configure_file("${_window}/licenses/${name}.txt" "${VELMORA_BUNDLE_DIR}/Licenses/${name}.txt" COPYONLY)
  install(FILES "${_window}/licenses/${name}.txt" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses")
endforeach()
# The tracer's folder copies the terms of what vtracer links into the build's
# bundle; the About window lists them, so the installed bundle needs them too.
foreach(name potrace stb)
  install(FILES "${VELMORA_BUNDLE_DIR}/Licenses/${name}.txt" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses" OPTIONAL)
endforeach()
unset(_window)
unset(_window_qml)
unset(_window_qml_files)
unset(_ui_fonts)
unset(_ui_fonts_src)
