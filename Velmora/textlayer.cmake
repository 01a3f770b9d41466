# Text layer: the text model, its layout and drawing, alignment and snapping,
# and the six bundled fonts with their licence.
set(_text ${CMAKE_CURRENT_LIST_DIR}/TextLayer)
add_library(velmora_text STATIC
  ${_text}/AppFont.cpp ${_text}/AppFont.h
  ${_text}/FontRegistry.cpp ${_text}/FontRegistry.h
  ${_text}/RawValues.h
  ${_text}/RGBA.h
  ${_text}/ShadowRaster.cpp ${_text}/ShadowRaster.h
  ${_text}/ShapedLine.cpp ${_text}/ShapedLine.h
  ${_text}/TextAligner.cpp ${_text}/TextAligner.h
  ${_text}/TextBlock.cpp ${_text}/TextBlock.h
  ${_text}/TextCanvas.h
  ${_text}/TextCoding.cpp ${_text}/TextCoding.h
  ${_text}/TextEnums.cpp ${_text}/TextEnums.h
  ${_text}/TextItem.cpp ${_text}/TextItem.h
  ${_text}/TextRenderer.cpp ${_text}/TextRenderer.h
  ${_text}/TextSnapper.cpp ${_text}/TextSnapper.h
  ${_text}/Texts.h)
target_include_directories(velmora_text PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_text PUBLIC velmora_platform Qt6::Core Qt6::Gui)

# The fonts, fetched by scripts/fetch-fonts, go into the bundle under the file
# names the application asks for; their licences into one text.
set(_fonts_src "${VELMORA_NPM_DIR}/fonts")
set(_fonts
  "black-han-sans|400Regular/BlackHanSans_400Regular.ttf|BlackHanSans-Regular"
  "do-hyeon|400Regular/DoHyeon_400Regular.ttf|DoHyeon-Regular"
  "jua|400Regular/Jua_400Regular.ttf|Jua-Regular"
  "nanum-gothic|800ExtraBold/NanumGothic_800ExtraBold.ttf|NanumGothic-ExtraBold"
  "nanum-myeongjo|700Bold/NanumMyeongjo_700Bold.ttf|NanumMyeongjo-Bold"
  "nanum-pen-script|400Regular/NanumPenScript_400Regular.ttf|NanumPenScript-Regular")
set(_font_outputs)
set(_licence_inputs)
set(_licence_args)
set(_fonts_missing)
foreach(entry IN LISTS _fonts)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 package)
  list(GET parts 1 file)
  list(GET parts 2 name)
  set(src "${_fonts_src}/${package}/package/${file}")
  set(licence "${_fonts_src}/${package}/package/LICENSE_FONT")
  if(NOT EXISTS "${src}" OR NOT EXISTS "${licence}")
    list(APPEND _fonts_missing "${package}")
    continue()
  endif()
  set(dst "${VELMORA_BUNDLE_DIR}/Fonts/${name}.ttf")
  add_custom_command(OUTPUT "${dst}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${src}" "${dst}"
    DEPENDS "${src}" VERBATIM)
  list(APPEND _font_outputs "${dst}")
  list(APPEND _licence_inputs "${licence}")
  list(APPEND _licence_args "${name}.ttf=${licence}")
  install(FILES "${dst}" DESTINATION "${VELMORA_INSTALL_DIR}/Fonts")
endforeach()
if(_fonts_missing)
  message(WARNING "Fonts not fetched (${_fonts_missing}): run scripts/fetch-fonts and configure again")
endif()
if(_font_outputs)
  set(_licence_out "${VELMORA_BUNDLE_DIR}/Licenses/Fonts-OFL.txt")
  list(JOIN _licence_args "|" _licence_list)
  add_custom_command(OUTPUT "${_licence_out}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${_licence_out}" "-DENTRIES=${_licence_list}"
      -P "${_text}/CombineFontLicences.cmake"
    DEPENDS ${_licence_inputs} "${_text}/CombineFontLicences.cmake" VERBATIM)
  install(FILES "${_licence_out}" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses")
  add_custom_target(velmora_fonts ALL DEPENDS ${_font_outputs} "${_licence_out}")
  add_dependencies(velmora_text velmora_fonts)
endif()
