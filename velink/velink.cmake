# velink: the command line (argument parsing, printer profile, commands) as a
# library the tests link, and the thin executable around it.
add_library(velink_cli STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/Args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/CheckProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Cmyk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DisplaySamples.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ErrorLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Interruption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/OutputKind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Percent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/PrinterProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Proof.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/SameFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/SourceProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Srgb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Values.cpp)
target_include_directories(velink_cli PUBLIC ${CMAKE_SOURCE_DIR})
# The tests link the large decoders; the executable loads them (see
# codecs/image/library_decoders.h).
target_link_libraries(velink_cli PUBLIC cms codecs_io PRIVATE TBB::tbb)

add_executable(velink ${CMAKE_CURRENT_LIST_DIR}/src/main.cpp ${CMAKE_CURRENT_LIST_DIR}/src/LargeAllocations.cpp)
target_link_libraries(velink PRIVATE velink_cli codecs_large_loaded)
add_dependencies(velink velink_decoders)
set_target_properties(velink PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_BUNDLE_DIR}/bin")
install(TARGETS velink RUNTIME DESTINATION "${VELMORA_INSTALL_DIR}/bin")
