# The window's icons: the Tabler Icons files that scripts/fetch-icons takes
# from npm, copied into the bundle's Icons/ folder, and their licence.
if(NOT TARGET Velmora)
  return()
endif()
set(_icons_src "${VELMORA_NPM_DIR}/tabler-icons")
file(GLOB _icon_files CONFIGURE_DEPENDS RELATIVE "${_icons_src}" "${_icons_src}/outline/*.svg" "${_icons_src}/filled/*.svg")
if(NOT _icon_files OR NOT EXISTS "${_icons_src}/LICENSE")
  message(WARNING "Icons not fetched: run scripts/fetch-icons and configure again")
else()
  set(_icon_outputs)
  foreach(icon IN LISTS _icon_files)
    set(dst "${VELMORA_BUNDLE_DIR}/Icons/${icon}")
    add_custom_command(OUTPUT "${dst}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_icons_src}/${icon}" "${dst}"
      DEPENDS "${_icons_src}/${icon}" VERBATIM)
    list(APPEND _icon_outputs "${dst}")
    get_filename_component(sub "${icon}" DIRECTORY)
    install(FILES "${dst}" DESTINATION "${VELMORA_INSTALL_DIR}/Icons/${sub}")
  endforeach()
  set(_icon_licence "${VELMORA_BUNDLE_DIR}/Licenses/Tabler-Icons.txt")
  add_custom_command(OUTPUT "${_icon_licence}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_icons_src}/LICENSE" "${_icon_licence}"
    DEPENDS "${_icons_src}/LICENSE" VERBATIM)
  install(FILES "${_icon_licence}" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses")
  add_custom_target(velmora_icons ALL DEPENDS ${_icon_outputs} "${_icon_licence}")
  add_dependencies(Velmora velmora_icons)
endif()
unset(_icons_src)
unset(_icon_files)
unset(_icon_outputs)
unset(_icon_licence)
