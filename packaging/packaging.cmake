# What a system-wide install adds around the bundle: the three programs on the
# PATH, the desktop entry with its icon and file types, the AppStream data and
# the manual pages. scripts/package turns `cmake --install --prefix /usr` of a
# release tree into the Debian package.
set(_packaging "${CMAKE_CURRENT_LIST_DIR}")
set(VELMORA_HOMEPAGE "https://nurisol.kr/velmora" CACHE STRING
  "Web site named in the AppStream data; its screenshot is published below it at /screenshots/main-window.png")

# Links, not copies: each program finds its bundle from its own real path.
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  foreach(pair \"Velmora|Velmora\" \"bin/velmora-make|velmora-make\" \"bin/velink|velink\")
    string(REPLACE \"|\" \";\" pair \"\${pair}\")
    list(GET pair 0 target)
    list(GET pair 1 name)
    file(CREATE_LINK \"../${VELMORA_INSTALL_DIR}/\${target}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${name}\" SYMBOLIC)
  endforeach()
")

install(FILES "${_packaging}/velmora.desktop" DESTINATION share/applications)
install(FILES "${_packaging}/icons/velmora.svg" DESTINATION share/icons/hicolor/scalable/apps)
foreach(page velink velmora-make Velmora)
  configure_file("${_packaging}/man/${page}.1" "${CMAKE_BINARY_DIR}/packaging/man/${page}.1" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/packaging/man/${page}.1" DESTINATION share/man/man1)
endforeach()

# The theme's bitmap sizes, drawn from the one SVG.
find_program(VELMORA_RSVG_CONVERT rsvg-convert)
if(VELMORA_RSVG_CONVERT)
  set(_icon_pngs)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(png "${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/velmora.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}"
      COMMAND "${VELMORA_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${_packaging}/icons/velmora.svg"
      DEPENDS "${_packaging}/icons/velmora.svg" VERBATIM)
    list(APPEND _icon_pngs "${png}")
    install(FILES "${png}" DESTINATION "share/icons/hicolor/${size}x${size}/apps")
  endforeach()
  add_custom_target(velmora_app_icons ALL DEPENDS ${_icon_pngs})
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin): the install gets only the scalable icon")
endif()

configure_file("${_packaging}/velmora.metainfo.xml.in" "${CMAKE_BINARY_DIR}/packaging/kr.nurisol.velmora.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/kr.nurisol.velmora.metainfo.xml" DESTINATION share/metainfo)
unset(_packaging)
unset(_icon_pngs)

# Everything the install takes, without the tests and benchmarks:
# scripts/package builds only this.
add_custom_target(velmora_installed)
foreach(target Velmora velmora-make velink velmora-upscale velmora-subject vtracer velmora_app_icons)
  if(TARGET ${target})
    add_dependencies(velmora_installed ${target})
  endif()
endforeach()
