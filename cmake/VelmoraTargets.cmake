# Small helpers shared by every folder's CMake fragments.

# Includes every *.cmake fragment of a folder, in name order, so that each
# area of a library keeps its own file list.
function(velmora_include_fragments dir)
  file(GLOB fragments CONFIGURE_DEPENDS "${dir}/*.cmake")
  list(SORT fragments)
  foreach(f IN LISTS fragments)
    include("${f}")
  endforeach()
endfunction()

# velmora_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
# One GoogleTest executable, each TEST registered with CTest.
function(velmora_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VELMORA_BUNDLE_DIR="${VELMORA_BUNDLE_DIR}")
  # An empty LABELS value would swallow the next property name.
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
endfunction()
